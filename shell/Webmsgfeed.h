// The broker's message page and tool page talk to the terminal through their
// document titles. The message page takes the general messages one at a time:
// it says when it is ready and how many it accepted, and the terminal writes
// the next message into its title. The tool page asks for windows and for its
// own size.
#pragma once

#include "core/Commondata.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TWebMsgFeed {
  public:
    // Showing the window starts the feed again.
    void Reset();
    // A title of the page: seq ":" "VQ" ":" command [";" argument]. The
    // page's "TITLE" (ready) makes the next stored message due again.
    void OnTitle(std::string_view title);
    // The titles to write, in order, for the data-change poll: every message
    // marked updated while the list changed or the page is not ready;
    // otherwise the next stored message once the page accepted the last one.
    std::vector<std::string> Poll(TGenMsgList& list, bool listChanged);
    // "k:MSG:ADD_MESSAGE;hh:mm:ss|1|text", k one above the accepted count.
    std::string Push(const TGenMsgData& message);

    bool Ready() const { return ready_; }
    int32_t Accepted() const { return accepted_; }

  private:
    bool ready_ = false;
    int32_t accepted_ = 0;
    int32_t lastPushed_ = 0;
};

// The tool page's commands (up to 1999 characters read).
enum class TToolTitleCommand { None, Goto, Size };
struct TToolTitle {
    TToolTitleCommand command = TToolTitleCommand::None;
    std::string code; // Goto: the function code
    int32_t width = 0;
    int32_t height = 0;
};
// seq ":" "VQ" ":" "GOTO" ";" code [":"] or seq ":" "VQ" ":" "SIZE" ";" width "," height.
TToolTitle ParseToolTitle(std::string_view title);

// What a function code of the tool page opens.
enum class TToolTarget {
    None,
    Window,         // the window class `windowClass`
    DailyChart,     // the daily chart with `argument` as its data-set kind
    MessageWindow,  // the general message window of kind `argument`
    Preferences,    // the preferences dialog
    ChangePassword, // the password dialog, for a logged-in user who is not on demo
};
struct TToolFunction {
    TToolTarget target = TToolTarget::None;
    std::string_view windowClass;
    int32_t argument = 0;
};
TToolFunction ToolKitFunction(std::string_view code);
