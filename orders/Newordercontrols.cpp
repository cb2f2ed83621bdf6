/*
 * Works out the state of the ticket's controls from a snapshot of what is entered, ticked,
 * selected and permitted, without touching a window. TRules runs the sections in a fixed order,
 * because later rules read flags that earlier ones have set: the page panels come first, and the
 * closing section relies on the results of the others. Some rules untick a box or reset a list,
 * and they change the input as well as the result. ComputeTicketControls therefore repeats the
 * whole run until no box changes.
 */
#include "orders/Newordercontrols.h"

#include <initializer_list>

// The position in both arrays is the page number, 0 for the normal page to 5 for open/close. The
// two must keep the same order, or a button would light up for another page's panel.
const char* const kTicketPagePanels[6] = {"pnlGeneral", "pnlMarket",   "pnlStopOrder",
                                          "pnlOCO",     "pnlClosePos", "pnlOpenClose1"};
const char* const kTicketPageButtons[6] = {"btnNormalOrder", "btnMarketOrder", "btnStopOrder",
                                           "btnOCO",         "btnClosePos",    "btnOpenClosePos"};

// A list that the caller did not report counts as standing on its first entry, which the rules
// treat as the plain case.
int32_t TTicketControlInput::Index(const std::string& name) const
{
    const auto it = itemIndex.find(name);
    return it == itemIndex.end() ? 0 : it->second;
}

// hasEnabled records that a rule has spoken about this control, so an enabled flag that was set
// can be told from an untouched one. Show does the same for visibility.
void TTicketControlState::Enable(const std::string& name, bool on)
{
    TControlFlags& f = flags[name];
    f.enabled = on;
    f.hasEnabled = true;
}

void TTicketControlState::Show(const std::string& name, bool on)
{
    TControlFlags& f = flags[name];
    f.visible = on;
    f.hasVisible = true;
}

// Copies the leader's flag as it is now and sets up no lasting link. The leader's own rule has to
// run first, and a later change to it does not reach the follower.
void TTicketControlState::Follow(const std::string& follower, const std::string& leader)
{
    Enable(follower, Enabled(leader));
}

// A control without a rule counts as enabled. A leader that is misspelt or not yet set would thus
// switch its followers on.
bool TTicketControlState::Enabled(const std::string& name) const
{
    const auto it = flags.find(name);
    return it == flags.end() || it->second.enabled;
}

bool TTicketControlState::VisibleFlag(const std::string& name) const
{
    const auto it = flags.find(name);
    return it == flags.end() || it->second.visible;
}

namespace {

// One pass of the rules over a shared input and result. It lives for a single Run, and priceOn_
// carries the price decision from the normal page to the final section.
class TRules {
  public:
    TRules(TTicketControlInput& in, TTicketControlState& s) : in_(in), s_(s) {}

    void Run()
    {
        Header();
        Pages();
        NormalPage();
        MarketPage();
        StopPage();
        OcoPage();
        ClosePage();
        OpenClosePage();
        Final();
    }

  private:
    bool P() const { return in_.productEntered; }
    bool T() const { return in_.typingAllowed; }
    // Reads the flag that Pages has set on the panel. Before Pages has run, each page would look
    // active.
    bool PageOn(int32_t page) const { return s_.Enabled(kTicketPagePanels[page]); }
    void EnableAll(std::initializer_list<const char*> names, bool on)
    {
        for (const char* name : names)
            s_.Enable(name, on);
    }
    void FollowAll(std::initializer_list<const char*> names, const char* leader)
    {
        for (const char* name : names)
            s_.Follow(name, leader);
    }
    void HideAll(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            s_.Show(name, false);
    }
    // Takes the tick out of the input, so the rules after this point already see the box as empty.
    // It is reported only when it was ticked, which keeps untouched boxes out of the result.
    void Uncheck(const std::string& name)
    {
        if (in_.checked.erase(name) != 0)
            s_.unchecked.insert(name);
    }
    // Written to both sides: the result tells the window, and the input lets later rules and
    // further passes read the new position.
    void SetIndex(const std::string& name, int32_t index)
    {
        in_.itemIndex[name] = index;
        s_.setIndex[name] = index;
    }

    void Header()
    {
        // The account lock needs an entered account and right 2, and is off while
        // accountAccessFlag is set.
        s_.Enable("chkLockAccNo", in_.accountEntered && in_.Right(2) && !in_.accountAccessFlag);
        s_.Enable("pnlAccNo", in_.Right(2) || in_.Right(207));
        s_.Enable("chkLockId", P());
        s_.Enable("txtProdCode", T());
        if (in_.Checked("chkLockId"))
            s_.readOnly.insert("txtProdCode");
        s_.Enable("txtReference", T());
        s_.Enable("txtQty", P() && T());
        EnableAll({"btnBuy", "btnSell", "chkHotKey", "chkKeepSettings"}, P());
        // The button is shown to everyone here; whether it can be pressed depends on right 118,
        // set in Pages.
        s_.Show("btnOpenClosePos", true);
        HideAll({"btnClosePos", "btnAddTab", "btnDelProd"});
    }

    void Pages()
    {
        // Enables the panel of the current page alone. The other sections take their page state
        // from these flags, so this has to come before them.
        for (int32_t page = 0; page < 6; ++page) {
            s_.colors[kTicketPageButtons[page]] = page == in_.page ? kSelectedPageColor : kOtherPageColor;
            s_.Enable(kTicketPagePanels[page], page == in_.page);
        }
        s_.Enable("btnOpenClosePos", in_.Right(118));
        s_.Enable("btnMarketOrder", in_.Right(38));
        s_.Enable("btnStopOrder", in_.Right(36));
        s_.Enable("btnOCO", in_.Right(1));
    }

    void NormalPage()
    {
        const int32_t v = in_.Index("cboValidType");
        const bool auction = in_.Checked("chkAuctionOrder");
        const bool mkt = in_.Checked("chkMarket");
        const bool r130 = in_.Right(130);
        const bool normal = PageOn(0);
        // A trigger goes with validity 0, 3 or 4 only. The tick is removed before it is read
        // below, so with validity 1 or 2 the rest of this section works without a trigger.
        if (v != 0 && v != 3 && v != 4)
            Uncheck("chkStopOrder");
        const bool stop = in_.Checked("chkStopOrder");
        // A trigger locks the validity unless right 130 is there. An auction or market order locks
        // it too.
        s_.Enable("gbpValidType", P() && normal && !(stop && !r130) && !auction && !mkt);
        s_.Follow("cboValidType", "gbpValidType");
        s_.Enable("dtpSpecTime", s_.Enabled("gbpValidType") && v == 4);
        s_.Show("dtpSpecTime", v == 4);
        // With right 130 the trigger is open for validity 0, 3 and 4, without it for 0 alone.
        // Validity 3 is thus on with the right and off without.
        s_.Enable("chkStopOrder", P() && normal && !auction && !mkt &&
                                      ((r130 && (v == 0 || v == 3 || v == 4)) || (!r130 && v == 0)));
        // Without a trigger its kind and price go back to the start, so an old price is not left
        // standing behind a disabled edit.
        if (!stop) {
            SetIndex("cboStopOrder", 0);
            s_.emptied.insert("txtStopPrice");
        }
        // Auction, market and trigger shut each other out: each box is enabled only while the
        // other two are empty. Auction and market also need validity 0.
        s_.Enable("chkAuctionOrder", P() && normal && !stop && v == 0 && !mkt);
        s_.Enable("chkInactive", P() && normal);
        s_.Enable("chkMarket", P() && normal && !auction && v == 0 && !stop);
        s_.Enable("chkGenTPlus1", P() && normal);
        s_.Show("chkGenTPlus1", in_.Right(137));
        s_.Show("btnReverse", in_.Right(21));
        // An auction or market tick takes the price away only on the normal page. The other pages
        // ignore ticks that were left there.
        priceOn_ = P() && !(normal && (auction || mkt));
        s_.Enable("txtPrice", priceOn_ && T());
        EnableAll({"lblPrice", "udPrice"}, priceOn_);
        s_.Show("btnAccInfo", s_.Enabled("pnlAccNo"));
        s_.Follow("lblProdCode", "txtProdCode");
        EnableAll({"lblQty", "udQty", "chkLockQty", "btnMaxQty"}, P());
        s_.Enable("txtOrderValue", priceOn_);
        s_.Show("lblBuyLabel", in_.Checked("chkHotKey"));
        s_.Show("lblSellLabel", in_.Checked("chkHotKey"));
        s_.Follow("lblValidType", "cboValidType");
        // The kind of trigger needs a box that is both enabled and ticked, and the price edit,
        // arrows and label take their state from it.
        s_.Enable("cboStopOrder", s_.Enabled("chkStopOrder") && in_.Checked("chkStopOrder"));
        s_.Enable("txtStopPrice", s_.Enabled("cboStopOrder") && T());
        FollowAll({"udStopPrice", "lblStopPrice"}, "cboStopOrder");
    }

    void MarketPage()
    {
        // These depend on the product and not on the page. Only the validity list and the T+1 box
        // below also ask for the market page.
        EnableAll({"txtQty1", "txtHitTicks", "txtJoinTicks"}, P() && T());
        EnableAll({"btnHitBuy", "btnHitSell", "btnJoinBuy", "btnJoinSell"}, P());
        EnableAll({"udQty1", "lblQty1", "udHitTicks", "udJoinTicks", "btnFunc7", "btnFunc8", "btnFunc9"},
                  P());
        HideAll({"btnFunc7", "btnFunc8", "btnFunc9"});
        s_.Enable("cboValidTypeMarket", P() && PageOn(1));
        s_.Follow("lblValidTypeMarket", "cboValidTypeMarket");
        // This box belongs to the normal page although its visibility is set here. Right 46 or 130
        // is enough to show it.
        s_.Show("chkMarket", PageOn(0) && (in_.Right(46) || in_.Right(130)));
        s_.Enable("chkMktTPlus1", P() && PageOn(1));
        s_.Show("chkMktTPlus1", in_.Right(137));
    }

    void StopPage()
    {
        const bool r130 = in_.Right(130);
        // Entry 1 of the list means a market stop only with right 130. Without the right the page
        // behaves as for a limit stop.
        const bool stopMkt = in_.Index("cboStopMarket") == 1 && r130;
        const bool page = P() && PageOn(2);
        // Without right 130 the validity is put back to the first entry, before the date rule
        // below reads it, so the date stays off.
        if (!r130) {
            SetIndex("cboValidType2", 0);
            s_.setIndex["dtpSpecTime1"] = 0; // today
        }
        // A market stop has no tolerance and no trail. The tick must go before the trail step is
        // enabled further down.
        if (stopMkt) {
            s_.emptied.insert("txtStopTol");
            Uncheck("chkTrailStop");
            s_.emptied.insert("txtTrailStep");
        }
        s_.Enable("grpStopValidType", page && r130);
        s_.Follow("cboValidType2", "grpStopValidType");
        s_.Enable("dtpSpecTime1", s_.Enabled("grpStopValidType") && in_.Index("cboValidType2") == 2);
        EnableAll({"btnStopConfirm", "rgpSelectPoint", "txtStopLevel", "txtQty2"}, page);
        s_.Show("rgpSelectPoint", false);
        EnableAll({"txtStopTol", "chkTrailStop"}, page && !stopMkt);
        s_.Enable("txtTrailStep", page && in_.Checked("chkTrailStop"));
        // Has to come after txtStopLevel got its own flag above. The function keys follow it as
        // well but are hidden right after.
        FollowAll({"lblStopLevel", "udStopLevel", "btnFunc10", "btnFunc11", "btnFunc12", "btnFunc13",
                   "btnFunc14", "btnFunc15", "lblTips1"},
                  "txtStopLevel");
        HideAll({"btnFunc10", "btnFunc11", "btnFunc12", "btnFunc13", "btnFunc14", "btnFunc15"});
        FollowAll({"lblStopTol", "udStopTol"}, "txtStopTol");
        FollowAll({"lblTrailStep", "udTrailStep"}, "txtTrailStep");
        FollowAll({"lblQty2", "udQty2"}, "txtQty2");
        s_.Enable("chkStopTPlus1", page);
        s_.Show("chkStopTPlus1", in_.Right(137));
    }

    void OcoPage()
    {
        // Same pattern as the stop page: the edits are enabled with the page, then their labels
        // and arrows follow them.
        const bool page = P() && PageOn(3);
        EnableAll({"btnOcoConfirm", "rgpSelectPoint1", "txtProfit", "txtLoss", "txtQty3", "txtLossTol"},
                  page);
        s_.Show("rgpSelectPoint1", false);
        FollowAll({"lblProfit", "udProfit", "btnFunc16", "btnFunc17", "btnFunc18", "btnFunc19", "btnFunc20",
                   "btnFunc21", "lblTips2"},
                  "txtProfit");
        HideAll({"btnFunc16", "btnFunc17", "btnFunc18", "btnFunc19", "btnFunc20", "btnFunc21"});
        FollowAll({"lblLoss", "udLoss"}, "txtLoss");
        FollowAll({"lblLossTol", "udLossTol"}, "txtLossTol");
        FollowAll({"lblQty3", "udQty3"}, "txtQty3");
        s_.Enable("chkOcoTPlus1", page);
        s_.Show("chkOcoTPlus1", in_.Right(137));
    }

    void ClosePage()
    {
        const bool page = P() && PageOn(4);
        EnableAll({"btnCloseConfirm", "txtPrice1", "chkTrailPrice", "txtQty4", "cboValidType1", "btnFunc22",
                   "btnFunc23", "btnFunc24", "btnFunc25", "btnFunc26", "btnFunc27"},
                  page);
        const bool trail = in_.Checked("chkTrailPrice");
        // Depends on the tick alone and not on the page. The trail controls are hidden below, yet
        // a missing tick still empties the edit.
        EnableAll({"txtTrailPrice", "udTrailPrice"}, trail);
        if (!trail)
            s_.emptied.insert("txtTrailPrice");
        FollowAll({"lblPrice1", "udPrice1"}, "txtPrice1");
        FollowAll({"lblQty4", "udQty4"}, "txtQty4");
        s_.Follow("lblValidType1", "cboValidType1");
        HideAll({"chkTrailPrice", "txtTrailPrice", "udTrailPrice"});
        s_.Enable("chkCloseTPlus1", page);
        s_.Show("chkCloseTPlus1", in_.Right(137));
    }

    void OpenClosePage()
    {
        const bool o = P() && PageOn(5);
        const int32_t k = in_.Index("cboOpenCloseType");
        const bool mktTrail = in_.Checked("chkMarketTrailPrice");
        // The whole group goes with the page. Both inner panels are in it and may be switched off
        // again further down.
        EnableAll({"btnBuy1", "btnSell1", "cboOpenCloseType", "GroupBox6", "pnlTrailLevel", "pnlProfitLoss",
                   "lblProfit1", "udProfit1", "lblQty5", "udQty5", "chkOpClTPlus1"},
                  o);
        EnableAll({"txtProfit1", "txtQty5"}, o && T());
        // The trigger and the market trail exclude each other. Off this page the box is disabled
        // too, so its tick is dropped when another page is chosen.
        s_.Enable("chkStopOrder1", o && !mktTrail);
        if (!s_.Enabled("chkStopOrder1"))
            Uncheck("chkStopOrder1");
        // The type list falls into three groups: 1 and 4 set a stop, 2 and 5 take a profit without
        // a loss level, and the rest use both profit and loss.
        const bool stopKind = k == 1 || k == 4;
        const bool profitKind = k == 2 || k == 5;
        // One of the two panels is visible at a time. Type 1 shows the trail panel, type 2 the
        // profit and loss panel.
        s_.Show("pnlTrailLevel", stopKind);
        s_.Show("pnlProfitLoss", !stopKind);
        if (!stopKind)
            s_.Enable("pnlTrailLevel", false);
        // A type beyond 5 would still show the profit and loss panel, but disabled.
        if (!(k == 0 || k == 2 || k == 3 || k == 5))
            s_.Enable("pnlProfitLoss", false);
        EnableAll({"txtLoss1", "txtLossTol1"}, !profitKind && T());
        EnableAll({"chkTimeToPos", "lblLoss1", "udLoss1", "lblLossTol1", "udLossTol1"}, !profitKind);
        // Reads the panel after the rule above may have switched it off, so these edits are closed
        // for types that have no stop.
        EnableAll({"txtStopLoss", "txtStopLossTol"}, s_.Enabled("pnlTrailLevel") && T());
        FollowAll({"chkTrailStopTol", "lblStopLoss", "udStopLoss", "lblStopLossTol", "udStopLossTol"},
                  "pnlTrailLevel");
        const bool trailTol = in_.Checked("chkTrailStopTol");
        s_.Enable("txtTrailStop", trailTol && T());
        EnableAll({"lblTrailStop", "udTrailStop"}, trailTol);
        // Read only now, after the tick may have been removed above. Without it the kind and price
        // of the trigger are reset, as on the normal page.
        const bool stop1 = in_.Checked("chkStopOrder1");
        if (!stop1) {
            SetIndex("cboStopOrder1", 0);
            s_.emptied.insert("txtStopPrice1");
        }
        EnableAll({"cboStopOrder1", "udStopPrice1", "lblStopPrice1"}, stop1);
        s_.Enable("txtStopPrice1", stop1 && T());
        // The market trail is open for types 0, 1 and 2, and for neither an inactive nor a trigger
        // order. Choosing type 3 therefore also removes an existing tick.
        s_.Enable("chkMarketTrailPrice",
                  o && !in_.Checked("chkInactive1") && (k == 0 || k == 1 || k == 2) && !stop1);
        if (!s_.Enabled("chkMarketTrailPrice"))
            Uncheck("chkMarketTrailPrice");
        const bool trailOn = s_.Enabled("chkMarketTrailPrice") && in_.Checked("chkMarketTrailPrice");
        s_.Enable("txtMarketTrailPrice", trailOn && T());
        EnableAll({"lblMarketTrailPrice", "udMarketTrailPrice"}, trailOn);
        const bool trailChecked = in_.Checked("chkMarketTrailPrice");
        // A trailing order takes its price from the market, so the open price cannot be typed. The
        // final section empties the edit as well.
        s_.Enable("txtOpenPrice", o && !trailChecked && T());
        EnableAll({"lblOpenPrice", "udOpenPrice"}, o && !trailChecked);
        EnableAll({"dtDate", "dtTime"}, in_.Checked("chkTimeToPos"));
        s_.Enable("btnMaxQty2", o);
        s_.Show("btnMaxQty2", false);
        s_.Enable("txtOrderValue2", o && !trailChecked && s_.Enabled("txtQty5"));
        s_.Enable("chkInactive1", !trailChecked);
        s_.Show("chkOpClTPlus1", in_.Right(137));
    }

    void Final()
    {
        // Visibility follows the enabled flag, so one page's panel is on screen at a time.
        for (int32_t page = 0; page < 6; ++page)
            s_.Show(kTicketPagePanels[page], PageOn(page));
        s_.Show("chkLockAccNo", in_.Right(2) && !in_.accountAccessFlag);
        s_.Show("chkAuctionOrder", PageOn(0));
        s_.Show("chkInactive", PageOn(0));
        s_.Show("chkInactive1", PageOn(5));
        const bool keys = in_.page == 0 && priceOn_;
        for (const char* key : {"btnFuncA", "btnFuncB", "btnFuncC", "btnFuncD", "btnFuncE", "btnFuncF",
                                "btnFuncG", "btnFuncH", "btnFuncI", "btnFuncJ"})
            s_.Enable(key, keys);
        // The fixed text needs an enabled box as well as the tick, so a tick left over from
        // another page writes nothing. Auction is asked first and wins over market.
        if (s_.Enabled("chkAuctionOrder") && in_.Checked("chkAuctionOrder"))
            s_.texts["txtPrice"] = "AO";
        else if (s_.Enabled("chkMarket") && in_.Checked("chkMarket"))
            s_.texts["txtPrice"] = "Market";
        if (s_.Enabled("chkMarketTrailPrice") && in_.Checked("chkMarketTrailPrice"))
            s_.emptied.insert("txtOpenPrice");
        const bool lockAcc = in_.Checked("chkLockAccNo");
        // A field is painted silver when it is locked or when the user may not change the account.
        // The list itself is disabled by the lock alone.
        if (lockAcc || !s_.Enabled("pnlAccNo"))
            s_.silver.insert("cboAccNo");
        s_.Enable("cboAccNo", !lockAcc);
        if (in_.Checked("chkLockId"))
            s_.silver.insert("txtProdCode");
        if (in_.Checked("chkLockQty"))
            s_.silver.insert("txtQty");
    }

    TTicketControlInput& in_;
    TTicketControlState& s_;
    bool priceOn_ = false;
};

} // namespace

TTicketControlState ComputeTicketControls(TTicketControlInput input)
{
    // Collects the unticked boxes of all passes. Each pass starts with an empty state, so without
    // this set the last pass would report none.
    std::set<std::string> unchecked;
    // Each untick re-runs the rules; a box once unticked stays so, so the
    // passes end after at most one per box.
    for (;;) {
        // A new state for each pass keeps flags worked out before an untick from surviving it. The
        // input is a copy and carries the changes from pass to pass, while the caller's own stays
        // as it was.
        TTicketControlState state;
        const size_t before = input.checked.size();
        TRules(input, state).Run();
        unchecked.insert(state.unchecked.begin(), state.unchecked.end());
        // The rules only take ticks away, so an equal count means that nothing changed. Validity 2
        // with a ticked trigger goes from 1 to 0 in the first pass, stays at 0 in the second and
        // ends there.
        if (input.checked.size() == before) {
            state.unchecked = unchecked;
            return state;
        }
    }
}
