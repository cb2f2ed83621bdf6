// The futures price window as the program installs it: after the futures
// login Tools > CTP > CTP Market Price shows the demo's exchanges, a product
// opens into its classes, a class dropped on the second row lands there with
// live prices, and the lists come back when the window opens again; an
// order the demo's front refuses pages up in the message window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "core/Regini.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctpmain.h"
#include "ctp/ui/Ctpmultimsg.h"
#include "ctp/ui/Ctpprice.h"
#include "links/Loginstate.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Mainwin.h"
#include "sim/Simctpfront.h"
#include "tests/app/Ctpdemosession.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"

namespace {

// The message window showing; an installation made again by an earlier
// test left its own window behind, hidden.
TfrmMultiMsg* MessageWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmMultiMsg*>(widget); window && window->Visible())
            return window;
    return nullptr;
}

TfrmCtpPrice* OpenFromMenu()
{
    QAction* item = frmMain->MenuItem("mnuCTPPrice");
    if (!item)
        return nullptr;
    item->trigger();
    return qm::gui::FindMdiChild<TfrmCtpPrice>();
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const std::string& text)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0).toStdString() == text)
            return item->child(i);
    return nullptr;
}

TEST(CtpMarketPrice, ATreeClassFillsALiveListThatComesBackAndARefusedOrderPagesUp)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpprice");
    ASSERT_EQ(session.Error(), "");
    UserLoginStatus = UserStatus::LoggedIn;
    // The lists live under the logged-in user's settings key.
    const std::string regRoot = GetRegRoot();
    const std::string regUser = GetRegUser();
    if (regRoot.empty())
        SetRegRoot("quelmont");
    SetRegUser("CTPPRICE1");
    ASSERT_EQ(session.Login(), "");
    const auto poll = [&session] { session.Poll(); };
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return session.data->InstrumentsLoaded != 0; }, poll));

    TfrmCtpPrice* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    const int cffex = window->cboCtpMarketCode->findText(QString::fromStdString(CtpExchangeText("CFFEX")));
    ASSERT_GE(cffex, 0);
    window->cboCtpMarketCode->setCurrentIndex(cffex);
    window->BuildTree();
    ASSERT_EQ(window->tvwPrice->topLevelItemCount(), 1);
    QTreeWidgetItem* product = window->tvwPrice->topLevelItem(0);
    EXPECT_EQ(product->text(0).toStdString(), "IF");
    EXPECT_EQ(product->childCount(), 0) << "classes are read when the node opens";
    window->ExpandNode(product);
    QTreeWidgetItem* futures = ChildNamed(product, CtpProductClassText('1'));
    ASSERT_NE(futures, nullptr);
    EXPECT_FALSE(window->CanDropNode(product));

    // Prices in a font larger than the titles' come after the sizing.
    qm::gui::VclFont large;
    large.size = 16;
    window->tblPrice->SetGridFont(large);
    // The class lands on the second row; the code already listed stays once.
    window->Table().AddProduct("rb2605");
    window->Table().AddProduct("IF2601");
    window->DropNode(futures, 2);
    const std::vector<std::string> listed = {"rb2605", "IF2602", "IF2601"};
    EXPECT_EQ(window->Lists()[0].Products, listed);
    EXPECT_EQ(window->Table().Products(), listed);
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] {
            const std::string price = window->Table().Cell(3, 1);
            return !price.empty() && price != "0";
        },
        [&] {
            poll();
            window->RefreshAll();
        }));
    // The live texts show whole: a column narrower than a text that came
    // after its sizing widens to it.
    for (int row = 1; row < window->tblPrice->RowCount(); ++row)
        for (int col = 0; col < window->tblPrice->ColCount(); ++col) {
            const QString text = window->tblPrice->Cell(col, row);
            const bool fixed = col < window->tblPrice->FixedCols();
            EXPECT_GE(window->tblPrice->ColWidth(col), window->tblPrice->TextWidth(text, fixed))
                << text.toStdString();
        }

    // The front refuses the next order: its text pages up (in a window
    // emptied of what earlier sessions left there).
    while (TfrmMultiMsg* earlier = MessageWindow())
        earlier->btnOKClick();
    const bool showMessages = session.data->ShowOrderTradeMsg;
    session.data->ShowOrderTradeMsg = true;
    session.front->RejectNextInsert(31, "CTP:资金不足");
    ASSERT_EQ(AddCtpOrder("IF2601", 3500, 1, '0', "", 0), 0);
    ASSERT_TRUE(
        qm::testsupport::PollUntil([] { return MessageWindow() && MessageWindow()->Visible(); }, poll));
    TfrmMultiMsg* popup = MessageWindow();
    // The refused order's records may page up more than once, each with the
    // front's text: "(1/1)CTP" or "(2/2)CTP" by when the window is looked at.
    const std::string caption = popup->Caption().toStdString();
    const std::string count = std::to_string(popup->MessageCount());
    EXPECT_EQ(caption.rfind("(" + count + "/" + count + ")CTP", 0), 0u) << caption;
    EXPECT_NE(popup->lblText->text().toStdString().find("资金不足"), std::string::npos);
    popup->btnOKClick();
    session.data->ShowOrderTradeMsg = showMessages;

    // Closed and opened again, the list is the user's.
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Lists()[0].Products, listed);

    // The login opened the account window too.
    while (auto* open = qm::gui::FindMdiChild<TfrmCtpPrice>()) {
        open->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    while (auto* account = qm::gui::FindMdiChild<TfrmCTPMain>()) {
        account->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CtpShutdown();
    SetRegUser(regUser);
    SetRegRoot(regRoot);
    UserLoginStatus = UserStatus::Idle;
}

} // namespace
