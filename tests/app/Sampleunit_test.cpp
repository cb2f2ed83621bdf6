// A new unit joins the program through its own folder and one install call:
// the sample unit (tests/sampleunit) adds its steps with the public calls
// alone, and the program runs them in the places they declare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Qpclink.h"
#include "links/Tcclink.h"
#include "shell/Mainloop.h"
#include "tests/app/Programfixture.h"
#include "tests/sampleunit/Install.h"
#include "tests/sampleunit/Sampleunit.h"

namespace {

using qm::loop::TLoopTable;
using Names = std::vector<std::string>;

// The program's order with `added` put in after `after`.
Names WithStep(Names names, const std::string& after, const std::string& added)
{
    for (auto name = names.begin(); name != names.end(); ++name) {
        if (*name == after) {
            names.insert(name + 1, added);
            break;
        }
    }
    return names;
}

// Every step of the table but the sample's records its name in the sample's
// trace instead of running, so the trace shows where the sample's step ran.
void RecordTheProgramsSteps(TLoopTable table)
{
    for (const std::string& name : qm::loop::Table(table).Names())
        if (name.rfind("Sample", 0) != 0)
            qm::loop::testing::ReplaceLoopStep(table, name, [name] { qm::sample::Trace().push_back(name); });
}

TEST(SampleUnit, ItsStepsRunWhereTheyDeclareAmongTheProgramsSteps)
{
    InstallProgramOnce();
    const qm::TStepTable& init = qm::loop::Table(TLoopTable::Init);
    const qm::TStepTable& poll = qm::loop::Table(TLoopTable::Poll);
    const qm::TStepTable& free = qm::loop::Table(TLoopTable::Free);
    InstallSampleUnit();
    ASSERT_NO_THROW(qm::loop::CheckLoopSteps());
    ASSERT_NO_THROW(CheckDataChgSteps());
    EXPECT_EQ(init.Names(), WithStep(InstalledOrder(init), "InitCcyRates", "SampleInit"));
    EXPECT_EQ(free.Names(), WithStep(InstalledOrder(free), "FreeGenMsg", "SampleFree"));
    EXPECT_EQ(DataChgSharedSteps().Names(), WithStep(InstalledOrder(DataChgSharedSteps()),
                                                     "ClearAccountControlChanged", "SampleClearFlags"));

    RecordTheProgramsSteps(TLoopTable::Poll);
    qm::sample::Trace().clear();
    MainLoopPoll();
    EXPECT_EQ(qm::sample::Trace(), WithStep(InstalledOrder(poll), "LogData", "SamplePoll"));
}

TEST(SampleUnit, ItsMessagesReachItsHandlersOnTheTradeAndPriceLinks)
{
    InstallProgramOnce();
    InstallSampleUnit();
    qm::sample::Trace().clear();
    const uint8_t none[1] = {};
    TTccLink trade;
    trade.OnMessage(0, qm::sample::kMsgSampleTradeNotice, kMsgClassRequest, none, 0);
    trade.OnMessage(0, qm::sample::kMsgSampleTradeNotice, kMsgClassReply, none, 0);
    TQpcLink price;
    price.OnMessage(qm::sample::kMsgSamplePriceNotice, kQpcClassPush, none, 0);
    EXPECT_EQ(qm::sample::Trace(), (Names{"SampleTradeNotice", "SamplePriceNotice"}));
}

TEST(SampleUnit, ItsOptionIsReadAndSavedWithTheUsersOptions)
{
    InstallProgramOnce();
    InstallSampleUnit();
    SetRegRoot("quelmont");
    SetRegUser("sample@tradesrv");
    TRegIniPtr ini = OpenUserIni();
    ASSERT_NE(ini, nullptr);
    ini->WriteString("SampleUnit", "RefreshSeconds", "45");
    ReadOptionRows(TOptionSet::User, *ini);
    EXPECT_EQ(qm::sample::SampleOptions.RefreshSeconds, 45);
    qm::sample::SampleOptions.RefreshSeconds = 50;
    SaveOptionRows(TOptionSet::User, *ini);
    EXPECT_EQ(ini->ReadString("SampleUnit", "RefreshSeconds", ""), "50");
    ini.reset();
    SetRegUser("");
}

} // namespace
