/*
 * Checks the single-window rules with tables of cases, each row holding the inputs and the
 * expected result. No window, file or connection is needed: sizes, rights and link states are
 * plain values, and a set of names stands in for the files on disk. Failure messages carry the
 * row's inputs or its reason where the compared values alone would not identify it.
 */
#include "shell/Singlemode.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

TEST(SingleModeLayout, EachClassTakesItsPlaceInTheClientArea)
{
    struct Case {
        const char* className;
        TSinglePlace place;
    };
    // A client area of 1200 x 800, a window 330 wide.
    const Case cases[] = {
        {"TfrmAccBox", {1, 360, 832, 380}},        {"TfrmNewVQChart3", {1, 65, 1190, 726}},
        {"TfrmNewOrderEntry", {830, 360, {}, {}}}, {"TfrmSingleWinToolbarBox", {1, 1, 1190, 65}},
        {"TfrmOptPrice", {1, 65, 1190, 726}},      {"TfrmPriceDetail", {1, 65, {}, 500}},
    };
    for (const Case& c : cases) {
        const auto place = SingleWindowPlace(c.className, 1200, 800, 330);
        ASSERT_TRUE(place.has_value()) << c.className;
        // The whole place is compared, and an empty member equals only another empty one, so the
        // ticket fails if it is given a width or height.
        EXPECT_EQ(*place, c.place) << c.className;
    }
    // Derived classes are not their base: the single window is left alone.
    EXPECT_FALSE(SingleWindowPlace("TfrmNewSingleWin", 1200, 800, 330).has_value());
    // Class names are matched whole; sharing the beginning of a placed class is not enough.
    EXPECT_FALSE(SingleWindowPlace("TfrmSinglePrice", 1200, 800, 330).has_value());
}

TEST(SingleModeDesktop, AnEmptyDesktopOpensTheViewOfTheUsersRights)
{
    EXPECT_EQ(EmptySingleDesktopView(true, true), kSingleViewChart);
    EXPECT_EQ(EmptySingleDesktopView(false, true), kSingleViewOptPrice);
    EXPECT_EQ(EmptySingleDesktopView(false, false), kSingleViewNone) << "only the toolbar";
}

TEST(SingleModeDesktop, ASavedEntryComesBackOnlyForItsViewAndRight)
{
    struct Case {
        const char* key;
        int32_t singleKey;
        bool optionRight, detailRight, restored;
    };
    // Each right is tried with the other one set the opposite way, so a mix-up of the two shows.
    // The web price row matches its key and is still refused, and the last row has an empty key
    // equal to that of view 0, which must not restore anything.
    const Case cases[] = {
        {"VQNEWCHARTFORM3", 1, false, false, true}, {"VQNEWCHARTFORM3", 2, true, true, false},
        {"OPTPRICE", 2, true, false, true},         {"OPTPRICE", 2, false, true, false},
        {"PRICEDETAIL", 3, false, true, true},      {"PRICEDETAIL", 3, true, false, false},
        {"PRICEDETAIL", 1, true, true, false},      {"SINGLEWEBPRICE", 4, true, true, false},
        {"ORDERFORM", 1, true, true, false},        {"", 0, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoresSingleEntry(c.key, c.singleKey, c.optionRight, c.detailRight), c.restored)
            << c.key << " on view " << c.singleKey;
}

TEST(SingleModeDesktop, TheFileNameFallsBackOnlyWhenAskedAndMissing)
{
    struct Case {
        bool useFallback;
        // The files taken to exist; the lambda below answers from this set.
        std::set<std::string> present;
        const char* name;
    };
    // The first row returns the .sdt name although nothing exists, and the last returns .vq as the
    // end of the chain without its being present.
    const Case cases[] = {
        {false, {}, "vqsingle.sdt"},
        {true, {"vqsingle.sdt", "vqsingle.vq"}, "vqsingle.sdt"},
        {true, {"vqsingle.vq2", "vqsingle.vq"}, "vqsingle.vq2"},
        {true, {"vqsingle.vq"}, "vqsingle.vq"},
        {true, {}, "vqsingle.vq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleDesktopFileName(c.useFallback,
                                        [&c](const std::string& f) { return c.present.count(f) > 0; }),
                  c.name);
}

TEST(SingleModeToolbar, TheLightIsHiddenRedOrYellowByTheLinksStates)
{
    using S = std::optional<int32_t>;
    struct Case {
        std::array<S, 6> states;
        LinkLight light;
        const char* why;
    };
    // The last two rows both contain a connecting link; only the unwatched fifth link turns yellow
    // into red. In the second row the same kind of gap does no harm, because every watched link is
    // up.
    const Case cases[] = {
        {{2, 2, 2, 2, 2, 2}, LinkLight::Hidden, "every link logged in"},
        {{2, 2, 2, 2, {}, {}}, LinkLight::Hidden, "unwatched links count as up"},
        {{2, 3, 2, 2, 2, 2}, LinkLight::Red, "a closed price link"},
        {{2, 1, 2, 2, 2, 2}, LinkLight::Yellow, "a link connecting, both optional links watched"},
        {{2, 1, 2, 2, {}, 2}, LinkLight::Red, "an unwatched link counts as down when not all are up"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleConnectionLight(c.states), c.light) << c.why;
}

TEST(SingleModeToolbar, ALinksStateFollowsItsSocketAndLogin)
{
    struct Case {
        bool exists, connected;
        int32_t login;
        bool moving;
        int32_t state;
    };
    // The second and third rows differ only in the login value: 5 is up, 4 is still busy. The last
    // row keeps login 5 on a closed socket and must come out as 3, not 2.
    const Case cases[] = {
        {false, false, 0, false, 1}, {true, true, 5, false, 2},  {true, true, 4, false, 1},
        {true, false, 0, true, 1},   {true, false, 0, false, 3}, {true, false, 5, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleLinkState(c.exists, c.connected, c.login, c.moving), c.state)
            << c.exists << c.connected << " login " << c.login << " moving " << c.moving;
}

TEST(SingleModeToolbar, TheLogoPageCarriesTheSessionAndTheAeOnlyForClients)
{
    TWebSessionValues session;
    session.language = 1;
    session.version = 1;
    // A fraction here and a whole number for the version show both forms of %g in the address.
    session.release = 8.8;
    session.systemId = "SYS";
    session.userId = "SINGLE1";
    EXPECT_EQ(SingleLogoAddress("", session, false, "AE1", false), "") << "no page, no address";
    // The administrator's address ends at the user id, although an AE id is passed in.
    EXPECT_EQ(SingleLogoAddress("https://b.test/logo", session, true, "AE1", false),
              "https://b.test/logo?lang=1&ver=1&rel=8.8&system_id=SYS&user_id=SINGLE1");
    // The order of the parameters is part of the check: the AE id is appended last, after the
    // theme flag.
    EXPECT_EQ(SingleLogoAddress("https://b.test/logo", session, false, "AE1", true),
              "https://b.test/logo?lang=1&ver=1&rel=8.8&system_id=SYS&user_id=SINGLE1&app_theme=1&ae_id=AE1");
}

} // namespace
