// What the Advance Order ticket's controls show: one rule table that turns
// the product, the page, the user's rights and the boxes into the Enabled
// and Visible flag of every named control, the boxes it unticks, the edits
// it empties and the lists it resets. A control that follows another takes
// the flag the table gave that control, never what the screen shows (a
// control inside a disabled panel still keeps its own flag).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct TTicketControlInput {
    bool productEntered = false; // the product edit is not empty
    bool typingAllowed = true;
    int32_t page = 0;
    bool accountEntered = false; // the account box is not empty
    bool accountAccessFlag = false;
    // Boxes and lists as they stand before the rules run.
    std::set<std::string> checked;
    std::map<std::string, int32_t> itemIndex;
    std::set<int32_t> rights;

    bool Checked(const std::string& name) const { return checked.count(name) != 0; }
    int32_t Index(const std::string& name) const;
    bool Right(int32_t n) const { return rights.count(n) != 0; }
};

struct TControlFlags {
    bool enabled = true;
    bool visible = true;
    bool hasEnabled = false;
    bool hasVisible = false;
};

// Light green for the selected page's button, light orange for the others.
constexpr uint32_t kSelectedPageColor = 0xD0FFD0;
constexpr uint32_t kOtherPageColor = 0xA0C8FF;

class TTicketControlState {
  public:
    std::map<std::string, TControlFlags> flags;
    std::set<std::string> unchecked;          // boxes the rules untick
    std::set<std::string> emptied;            // edits the rules empty
    std::map<std::string, int32_t> setIndex;  // lists the rules reset
    std::map<std::string, std::string> texts; // edits given a fixed text ("AO", "Market")
    std::map<std::string, uint32_t> colors;   // page buttons, BGR
    std::set<std::string> silver;             // locked edits
    std::set<std::string> readOnly;

    void Enable(const std::string& name, bool on);
    void Show(const std::string& name, bool on);
    // The follower takes the leader's own Enabled flag.
    void Follow(const std::string& follower, const std::string& leader);
    bool Enabled(const std::string& name) const;
    bool VisibleFlag(const std::string& name) const;
};

// The panel of each page, in page order.
extern const char* const kTicketPagePanels[6];
// The selector button of each page.
extern const char* const kTicketPageButtons[6];

// Runs the rules until they settle: a box the rules untick is read again as
// unticked, as its click handler would run them once more.
TTicketControlState ComputeTicketControls(TTicketControlInput input);
