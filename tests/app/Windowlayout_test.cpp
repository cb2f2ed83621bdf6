// The layout of every window the program registers, in each of its three
// languages and on the smallest and the usual screen: the program logs in to
// quelmont-sim as DEMO1 on a main window that fills the screen, then opens
// each window class in turn (the dialogs and boxes it asks with are checked as
// they open) at its default size; the classes DEMO1 may not open are opened
// as DEALER1, and those still closed as AE1. The chart and quote windows
// are given a product the sim streams, as a user gives it, and are judged
// with its quotes, chart and labels shown; the Auto Spreader is given the
// pair and the size a user's desktop brings back; the change of an order and
// the administrator's limit dialogs are opened on an accessed account. The
// windows a login opens by itself are judged as it leaves them, then given
// the product: SINGLE1's single window, and the single-window desktop of a
// login in Simple Style with its tool bar's chart page, SINGLE1's maximised
// single window on it. Each window must show its labels, buttons, check
// boxes, column headers (a grid's fixed rows, or the title row it paints)
// and title whole, with no text running into another control, no control lower
// than its layout's least and none cut at the edge of the window or of a
// panel around it, no grid narrower than its columns that cannot scroll to
// them, inside the main window's client area or the screen and clear of the
// main menu bar, and in Chinese no text the text table has in the language
// may be left in English.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "accounts/ui/Newsinglewin.h"
#include "app/Folders.h"
#include "base/ctpapi/Ctprecords.h"
#include "base/registry/Regtestdir.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Dailychartform.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "ctp/Ctparb.h"
#include "ctp/ui/Ctparborder.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Statusbar.h"
#include "services/Shareddlgs.h"
#include "session/Loginsettings.h"
#include "session/ui/Loginbox.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Singletoolbar.h"
#include "shell/ui/Smalldlgs.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/ui/Addstrategybox.h"
#include "tests/app/Programfixture.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

// The screen's geometry as the platform reports a change of it (the
// offscreen platform's screen has a fixed default size).
class QWindowSystemInterface {
  public:
    static void handleScreenGeometryChange(QScreen* screen, const QRect& geometry, const QRect& available);
};

namespace {

using namespace qm::gui;

constexpr int kLayoutWaitSeconds = 60;
// The product the chart and quote windows load: one the sim streams.
constexpr char kLayoutProduct[] = "HSIZ6";

struct LayoutScreen {
    const char* name;
    QSize size;
};
// The smallest screen a user's laptop has, and the usual desktop screen.
constexpr LayoutScreen kLayoutScreens[] = {{"1366x768", QSize(1366, 768)}, {"1600x1000", QSize(1600, 1000)}};

// The users that open the windows: the windows a user may not open by his
// rights are opened as the next.
struct LayoutUser {
    const char* id;
    const char* password;
    bool opensAccount;   // the login opens the user's account
    const char* account; // a client account the user may access
};
constexpr LayoutUser kLayoutUsers[] = {{"DEMO1", "demo1", true, "DEMO1"},
                                       {"DEALER1", "dealer1", false, "DEMO1"},
                                       {"AE1", "ae1", false, "DEMO2"}};

// The windows a login opens by itself: SINGLE1's login opens the single
// window in the main window's size the login sets, and a login in Simple
// Style opens the single-window desktop in the main window the user keeps
// filling the screen, for SINGLE1 with the single window maximised over it.
struct LoginDesk {
    LayoutUser user;
    bool simpleStyle;
};
constexpr LoginDesk kLoginDesks[] = {{{"SINGLE1", "single1", true, "DEMO1"}, false},
                                     {{"DEMO1", "demo1", true, "DEMO1"}, true},
                                     {{"SINGLE1", "single1", true, "DEMO1"}, true}};

// A few turns of the program, then the layouts its last turn asked for: a
// price that came in that turn has given its labels new texts, and a window
// is judged with the sizes those texts ask for.
void LayoutSettle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    for (int depth = 0; depth < 8; ++depth)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void SetLayoutScreen(QSize size)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect geometry(QPoint(0, 0), size);
    QWindowSystemInterface::handleScreenGeometryChange(screen, geometry, geometry);
    LayoutSettle();
}

// The main window as the user keeps it: filling the screen, frame included.
void FillScreen(Form& main)
{
    const QRect screen = main.screen()->availableGeometry();
    main.SetBounds(screen.left(), screen.top(), screen.width(), screen.height());
    LayoutSettle();
    const QRect outer = main.Frame()->frameGeometry();
    const QRect inner = main.Frame()->geometry();
    main.SetBounds(screen.left() + inner.left() - outer.left(), screen.top() + inner.top() - outer.top(),
                   screen.width() - (outer.width() - inner.width()),
                   screen.height() - (outer.height() - inner.height()));
    LayoutSettle();
}

// A grid without fixed rows may paint its own title row: its first row in
// bold, or a title merged across its columns (the quote grids' "Last").
bool PaintsTitleRow(const Grid& grid)
{
    if (grid.FixedRows() > 0 || grid.RowCount() == 0)
        return false;
    for (int col = 0; col < grid.ColCount(); ++col)
        if (grid.columnSpan(0, col) > 1 || (grid.StyleOf(col, 0).fontStyle & fsBold))
            return true;
    return false;
}

// The rows that title a grid's columns: its fixed rows, or the title row it paints.
int TitleRows(const Grid& grid)
{
    return PaintsTitleRow(grid) ? 1 : grid.FixedRows();
}

// A title text wider than its cell (or merged cells) is drawn cut with an
// ellipsis.
void CutHeaders(const Grid& grid, std::vector<std::string>& faults)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (int row = 0; row < TitleRows(grid); ++row)
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (grid.IsHiddenColumn(col) || grid.ColWidth(col) <= 0 || grid.rowHeight(row) <= 0)
                continue;
            const QString text = grid.Model()->data(grid.Model()->index(row, col)).toString();
            if (text.isEmpty())
                continue;
            int width = 0;
            for (int spanned = col; spanned < col + std::max(grid.columnSpan(row, col), 1); ++spanned)
                width += grid.ColWidth(spanned);
            const int needed = QFontMetrics(grid.FontOf(col, row)).horizontalAdvance(text) + 2 * margin;
            if (width < needed)
                faults.push_back("grid header '" + text.toStdString() + "': " + std::to_string(width) +
                                 " for " + std::to_string(needed));
        }
}

// A grid narrower than its columns that cannot scroll sideways: the
// columns past its edge, and the texts of each row in them, are out of
// reach (a title merged across the columns hides this from the header rule).
void NarrowerThanItsColumns(const Grid& grid, std::vector<std::string>& faults)
{
    int columns = 0;
    for (int col = 0; col < grid.ColCount(); ++col)
        columns += std::max(grid.ColWidth(col), 0); // none for a hidden one
    const bool scrolls = grid.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                         grid.horizontalScrollBar()->maximum() > 0;
    if (columns > grid.viewport()->width() && !scrolls)
        faults.push_back("grid " + grid.objectName().toStdString() +
                         " narrower than its columns: " + std::to_string(grid.viewport()->width()) + " of " +
                         std::to_string(columns) + " px, no scroll bar");
}

void CutSections(const QHeaderView& header, std::vector<std::string>& faults)
{
    const QAbstractItemModel* model = header.model();
    if (!model)
        return;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) <= 0)
            continue;
        const QString text = model->headerData(section, header.orientation()).toString();
        const int needed = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (!text.isEmpty() && header.orientation() == Qt::Horizontal && header.sectionSize(section) < needed)
            faults.push_back("header '" + text.toStdString() + "': " +
                             std::to_string(header.sectionSize(section)) + " for " + std::to_string(needed));
    }
}

// The layout item that places `widget` in `layout` or a layout nested in it.
QLayoutItem* LayoutItemOf(const QLayout& layout, const QWidget* widget)
{
    for (int at = 0; at < layout.count(); ++at) {
        QLayoutItem* item = layout.itemAt(at);
        if (item->widget() == widget)
            return item;
        if (const QLayout* nested = item->layout())
            if (QLayoutItem* found = LayoutItemOf(*nested, widget))
                return found;
    }
    return nullptr;
}

// A control that its layout gave less height than its least: a row that
// shows a sliver of its controls, or a button cut to a line. (Widths are
// judged by the texts they cut; a scrolling area's least height is the
// toolkit's default, not what it shows, and its scroll bars go with it.)
void Squeezed(const Form& window, std::vector<std::string>& faults)
{
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || !widget->parentWidget()->layout() ||
            qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QScrollBar*>(widget))
            continue;
        QLayoutItem* item = LayoutItemOf(*widget->parentWidget()->layout(), widget);
        if (item && widget->height() < item->minimumSize().height())
            faults.push_back(std::string(widget->metaObject()->className()) + " " +
                             widget->objectName().toStdString() +
                             " squeezed: " + std::to_string(widget->height()) + " px high for its least " +
                             std::to_string(item->minimumSize().height()));
    }
}

// A control cut at the edge of the window or of a panel around it: part of
// it lies outside (what a scroll area holds aside, which the user scrolls
// to; a scroll area's own parts are its business).
void CutAtEdges(const Form& window, std::vector<std::string>& faults)
{
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->rect().isEmpty())
            continue;
        QRect place = widget->rect();
        for (const QWidget* inner = widget; inner != &window; inner = inner->parentWidget()) {
            const QWidget* outer = inner->parentWidget();
            if (qobject_cast<const QAbstractScrollArea*>(outer) ||
                qobject_cast<const QAbstractScrollArea*>(outer->parentWidget()))
                break;
            place.translate(inner->pos());
            if (!outer->rect().contains(place)) {
                const QRect shown = outer->rect().intersected(place);
                faults.push_back(std::string(widget->metaObject()->className()) + " " +
                                 widget->objectName().toStdString() + " cut at the edge of " +
                                 (outer == &window ? std::string("the window")
                                                   : std::string(outer->metaObject()->className()) + " " +
                                                         outer->objectName().toStdString()) +
                                 ": " + std::to_string(shown.width()) + "x" + std::to_string(shown.height()) +
                                 " of " + std::to_string(widget->width()) + "x" +
                                 std::to_string(widget->height()) + " shown");
                break;
            }
        }
    }
}

// The texts the English table has whose every id has a text of its own in
// each Chinese table: shown in Chinese, they were left untranslated.
class EnglishLeftTexts {
  public:
    EnglishLeftTexts()
    {
        std::map<std::string, std::set<int16_t>> ids;
        const TLangTable& english = kBuiltinLangTables[LANG_ENGLISH];
        for (int32_t at = 0; at < english.count; ++at)
            ids[english.entries[at].text].insert(english.entries[at].id);
        for (const int32_t language : {LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
            // The first entry of an id is the one the program finds.
            std::map<int16_t, std::string> own;
            const TLangTable& table = kBuiltinLangTables[language];
            for (int32_t at = 0; at < table.count; ++at)
                own.emplace(table.entries[at].id, table.entries[at].text);
            for (const auto& [text, textIds] : ids) {
                if (!HasLetters(text))
                    continue;
                const bool translated = std::all_of(textIds.begin(), textIds.end(), [&](int16_t id) {
                    const auto found = own.find(id);
                    return found != own.end() && !found->second.empty() && found->second != text;
                });
                if (translated)
                    texts_[language].insert(QString::fromStdString(text));
            }
        }
    }
    bool LeftInEnglish(int32_t language, const QString& shown) const
    {
        const auto found = texts_.find(language);
        if (found == texts_.end())
            return false;
        const QString plain = QString(shown).remove(QLatin1Char('&')).trimmed();
        return found->second.count(shown) || found->second.count(plain);
    }

  private:
    static bool HasLetters(const std::string& text)
    {
        return std::count_if(text.begin(), text.end(),
                             [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) >= 2;
    }
    std::map<int32_t, std::set<QString>> texts_;
};

const EnglishLeftTexts& EnglishLeft()
{
    static const EnglishLeftTexts texts;
    return texts;
}

// The texts `window` shows: its caption, its controls' texts and its column headers.
std::vector<QString> ShownTexts(const Form& window)
{
    std::vector<QString> texts = {window.Caption()};
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (const QString text = qm::testing::ShownText(widget); !text.isEmpty())
            texts.push_back(text);
        else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            texts.push_back(box->title());
        else if (const auto* radio = qobject_cast<const QRadioButton*>(widget))
            texts.push_back(radio->text());
    }
    for (const Grid* grid : window.findChildren<Grid*>())
        if (grid->isVisibleTo(&window))
            for (int row = 0; row < TitleRows(*grid); ++row)
                for (int col = 0; col < grid->ColCount(); ++col)
                    texts.push_back(grid->Model()->data(grid->Model()->index(row, col)).toString());
    for (const QHeaderView* header : window.findChildren<QHeaderView*>())
        if (header->isVisibleTo(&window) && header->model())
            for (int section = 0; section < header->count(); ++section)
                texts.push_back(header->model()->headerData(section, header->orientation()).toString());
    return texts;
}

void EnglishLeftIn(const std::vector<QString>& texts, std::vector<std::string>& faults)
{
    for (const QString& text : texts)
        if (EnglishLeft().LeftInEnglish(CurrentLanguage(), text))
            faults.push_back("'" + text.toStdString() + "' left in English");
}

// Texts a window shows in English in every language by its design: the
// Close Position Monitor has no language switch (its report takes the
// caption as its title), and the trading-time box's product part, which has
// no effect, keeps its English label, button and column titles.
const std::map<std::string, std::set<QString>> kEnglishByDesign = {
    {"TfrmClosePosMonitor", {"Close Position Monitor"}},
    {"TfrmCtpTraTime", {"Product", "Delete", "No.", "Prod"}},
};

std::vector<QString> TextsToTranslate(const Form& window)
{
    std::vector<QString> texts = ShownTexts(window);
    if (const auto fixed = kEnglishByDesign.find(window.metaObject()->className());
        fixed != kEnglishByDesign.end())
        std::erase_if(texts, [&fixed](const QString& text) { return fixed->second.count(text) > 0; });
    return texts;
}

// The main menu bar on the screen.
QRect MenuBarArea()
{
    const QMenuBar* bar = frmMain->MainMenu1;
    return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
}

// A top-level window's title as a window manager's title bar shows it (the
// check runs without one): the style's title bar as wide as the window, with
// the window's icon and buttons, holds the caption in the window's font.
void CutTitle(const Form& window, std::vector<std::string>& faults)
{
    const QWidget* frame = window.Frame();
    const QString caption = window.Caption();
    if (caption.isEmpty())
        return;
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    bar.text = caption;
    bar.titleBarFlags = frame->windowFlags();
    bar.rect =
        QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const int room =
        frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, frame).width();
    const int needed = QFontMetrics(frame->font()).horizontalAdvance(caption);
    if (room < needed)
        faults.push_back("title '" + caption.toStdString() + "': " + std::to_string(room) + " for " +
                         std::to_string(needed));
}

// What is wrong with the layout of `window` as it is shown now.
std::vector<std::string> LayoutFaults(const Form& window)
{
    std::vector<std::string> faults = qm::testing::CutTexts(&window);
    for (const Grid* grid : window.findChildren<Grid*>())
        if (grid->isVisibleTo(&window)) {
            CutHeaders(*grid, faults);
            NarrowerThanItsColumns(*grid, faults);
        }
    for (const QHeaderView* header : window.findChildren<QHeaderView*>())
        if (header->isVisibleTo(&window) && !qobject_cast<const Grid*>(header->parentWidget()))
            CutSections(*header, faults);
    EnglishLeftIn(TextsToTranslate(window), faults);
    Squeezed(window, faults);
    CutAtEdges(window, faults);
    const QWidget* frame = window.Frame();
    const QRect outer = window.Style() == FormStyle::MdiChild ? frame->geometry() : frame->frameGeometry();
    const auto at = [&outer] {
        return " at " + std::to_string(outer.x()) + "," + std::to_string(outer.y()) + " " +
               std::to_string(outer.width()) + "x" + std::to_string(outer.height());
    };
    if (window.Style() == FormStyle::MdiChild) {
        if (const QMdiArea* area = MdiArea(); area && !area->viewport()->rect().contains(outer))
            faults.push_back("outside the main window's client area" + at());
    } else {
        if (!window.screen()->availableGeometry().contains(outer))
            faults.push_back("outside the screen" + at());
        if (outer.intersects(MenuBarArea()))
            faults.push_back("over the main menu bar" + at());
        CutTitle(window, faults);
    }
    return faults;
}

// Windows whose layout is being redone: their faults are printed, not
// failed, until they are mended and leave this table.
const std::map<std::string, std::string> kLayoutWaiting = {};

class WindowLayout : public qm::testsupport::ProgramStateTest {
  protected:
    // Boxes are answered Cancel (No where there is no Cancel); a dialog is
    // checked, then cancelled.
    qm::gui::DialogAnswers Answers()
    {
        qm::gui::DialogAnswers answers;
        answers.messageBox = [this](const qm::gui::MessageBoxRequest& request) {
            std::vector<std::string> faults;
            EnglishLeftIn({request.caption, request.text}, faults);
            for (const std::string& fault : faults)
                faults_["box '" + request.caption.toStdString() + "' [" + std::to_string(CurrentLanguage()) +
                        "] " + fault] = opening_;
            return (request.flags & 0xF) == MB_YESNO ? mrNo : mrCancel;
        };
        answers.input = [](qm::gui::InputRequest&) { return false; };
        answers.file = [](qm::gui::FileRequest&) { return false; };
        answers.font = [](VclFont&) { return false; };
        answers.color = [](TColor&) { return false; };
        answers.modalForm = [this](Form& form) {
            if (auto* login = qobject_cast<TfrmLoginBox*>(&form); login && !loggedIn_)
                return LogIn(*login);
            if (auto* input = qobject_cast<TfrmInput*>(&form);
                input && input->txtInput->echoMode() == QLineEdit::Password) {
                input->txtInput->setText(QString::fromUtf8(user_->password));
                return static_cast<int>(mrOk);
            }
            LayoutSettle();
            Note(form.metaObject()->className(), form);
            if (auto* box = qobject_cast<TfrmInputProduct*>(&form); box && enterProduct_) {
                box->txtProdCode->setText(QString::fromLatin1(kLayoutProduct));
                return static_cast<int>(mrOk);
            }
            // A strategy window asks its name as it opens.
            if (auto* strategy = qobject_cast<TfrmAddStrategy*>(&form)) {
                strategy->txtRef->setText(QStringLiteral("LAYOUT"));
                return static_cast<int>(mrOk);
            }
            return static_cast<int>(mrCancel);
        };
        return answers;
    }

    int LogIn(TfrmLoginBox& dialog)
    {
        loggedIn_ = true;
        dialog.txtNewHost->setText(QString::fromStdString(host_));
        dialog.cboUserId->setEditText(QString::fromUtf8(user_->id));
        dialog.txtPassword->setText(QString::fromUtf8(user_->password));
        dialog.chkSingle->setChecked(simpleStyle_);
        dialog.btnLogin->click();
        const bool done = qm::testsupport::PollUntil(
            [this] {
                return UserLoginStatus == UserStatus::LoggedIn &&
                       (!user_->opensAccount || AccLoginStatus == AccStatus::Accessed);
            },
            [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds);
        return done ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
    }

    // Logs `user` in through File > Login (the first showing asks by itself).
    bool LogInAs(const LayoutUser& user)
    {
        if (user_ != &user) {
            // The login box opens only once the server has answered the
            // logout (a slow answer would leave a "logout first" notice).
            if (UserLoginStatus == UserStatus::LoggedIn) {
                CliLogout();
                if (!qm::testsupport::PollUntil(
                        [] {
                            return UserLoginStatus == UserStatus::LoggedOut ||
                                   UserLoginStatus == UserStatus::Idle ||
                                   UserLoginStatus == UserStatus::Refused;
                        },
                        [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds))
                    return false;
            }
            user_ = &user;
            loggedIn_ = false;
        }
        LayoutSettle();
        if (!loggedIn_)
            frmMain->MenuItem("mnuLogin")->trigger();
        const bool done = qm::testsupport::PollUntil(
            [this] { return loggedIn_ && UserLoginStatus == UserStatus::LoggedIn; },
            [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds);
        LayoutSettle();
        ClosePopupMsg();
        return done;
    }

    // Opens each of `ids` in turn and checks it; returns those the user may not open.
    std::vector<std::string> CheckEach(const std::vector<std::string>& ids, const std::string& where)
    {
        std::vector<std::string> refused;
        for (const std::string& id : ids) {
            opening_ = id;
            const QPointer<Form> window = qm::wm::OpenWindow(id);
            if (!window) {
                refused.push_back(id);
                continue;
            }
            LayoutSettle();
            if (!window)
                continue;
            if (!window->Visible())
                window->Show();
            LayoutSettle();
            if (!LoadProduct(*window))
                faults_[id + " [" + where + " " + std::to_string(CurrentLanguage()) + "] never showed " +
                        kLayoutProduct] = id;
            if (!window)
                continue;
            Note(id, *window, where);
            if (window)
                window->Close();
            LayoutSettle();
        }
        return refused;
    }

    // The windows `desk`'s login opens, judged on each screen in each
    // language as the login leaves them, then given the product; in Simple
    // Style the chart page is chosen on the desktop's tool bar.
    void CheckLoginDesk(const LoginDesk& desk)
    {
        simpleStyle_ = desk.simpleStyle;
        const std::string name = std::string(desk.user.id) + (desk.simpleStyle ? " in Simple Style" : "");
        if (!LogInAs(desk.user)) {
            faults_["the login of " + name + " never finished"] = name;
            return;
        }
        for (const bool withProduct : {false, true})
            CheckLoginDeskScreens(name, withProduct);
        SetLanguage(LANG_ENGLISH);
        simpleStyle_ = false;
    }

    void CheckLoginDeskScreens(const std::string& name, bool withProduct)
    {
        for (const LayoutScreen& screen : kLayoutScreens) {
            where_ = screen.name;
            SetLayoutScreen(screen.size);
            if (simpleStyle_)
                FillScreen(*frmMain);
            for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
                SetLanguage(language);
                LayoutSettle();
                std::vector<QPointer<Form>> shown;
                for (int index = 0; index < MdiChildCount(); ++index)
                    if (Form* window = MdiChildAt(index); window && window->Visible())
                        shown.emplace_back(window);
                for (const QPointer<Form>& window : shown)
                    if (auto* toolbar = qobject_cast<TfrmSingleWinToolbarBox*>(window.data()))
                        toolbar->sbtnChart->click();
                LayoutSettle();
                if (shown.empty())
                    faults_["the login of " + name + " opened no window"] = name;
                for (const QPointer<Form>& window : shown) {
                    if (!window)
                        continue;
                    const std::string id = window->metaObject()->className();
                    if (withProduct && !LoadProduct(*window))
                        faults_[id + " [" + name + " " + where_ + " " + std::to_string(language) +
                                "] never showed " + kLayoutProduct] = id;
                    if (window)
                        Note(id + " as " + name + (withProduct ? "" : " before a product"), *window);
                }
            }
        }
    }

    // The administrator's limit dialogs from the Admin menu, on a client
    // account the user accesses first (they change the accessed account's).
    void CheckLimitDialogs(const char* account)
    {
        std::vector<QAction*> items;
        for (const char* name : {"mnuCreditChange", "mnuMaxMarginChange", "mnuMaxLoanLimitChange"})
            if (QAction* item = frmMain->MenuItem(name); item && item->isVisible())
                items.push_back(item);
        if (items.empty())
            return;
        // The items open once the account is accessed.
        if (AccLoginStatus != AccStatus::Accessed && qm::wm::SwitchAccount(account, 0) != 0)
            items.clear();
        if (!qm::testsupport::PollUntil(
                [&items] {
                    return !items.empty() && std::all_of(items.begin(), items.end(), [](const QAction* item) {
                        return item->isEnabled();
                    });
                },
                [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds)) {
            faults_[std::string("the limit dialogs on account ") + account + " never open"] =
                "TfrmLimitChange";
            return;
        }
        for (QAction* item : items) {
            opening_ = item->objectName().toStdString();
            item->trigger();
            LayoutSettle();
        }
    }

    // The window a change of the accessed account's first order opens, as a
    // double click in its order list opens it.
    void CheckOrderChange()
    {
        if (AccLoginStatus != AccStatus::Accessed || !ClientAcc.AccOrderList ||
            ClientAcc.AccOrderList->Count() == 0)
            return;
        const auto shownForms = [] {
            std::set<Form*> forms;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* form = qobject_cast<Form*>(widget); form && form->Visible())
                    forms.insert(form);
            return forms;
        };
        const std::set<Form*> before = shownForms();
        opening_ = "the order change";
        qm::wm::ChangeOrder(*ClientAcc.AccOrderList->At(0));
        LayoutSettle();
        for (Form* form : shownForms())
            if (!before.count(form)) {
                Note(form->metaObject()->className(), *form);
                form->Close();
            }
        LayoutSettle();
    }

    // A window that shows a product's quotes or chart is given the product
    // as a user gives it, and judged once the product has loaded; false when
    // it never does.
    bool LoadProduct(Form& window)
    {
        const QString product = QString::fromLatin1(kLayoutProduct);
        const auto loaded = [](const std::function<bool()>& done) {
            const bool shown = qm::testsupport::PollUntil(
                done, [] { QCoreApplication::processEvents(); }, kLayoutWaitSeconds);
            LayoutSettle();
            return shown;
        };
        if (TChartFrame* frame = ChartFrameOf(&window)) {
            // The chart's product box takes a code with Enter.
            frame->ProductBox()->setText(product);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(frame->ProductBox(), &enter);
            return loaded([frame] {
                const TNewVQChart& chart = *frame->Chart();
                return chart.LoadState == ChartLoadState::Idle && chart.ProdCode == kLayoutProduct &&
                       chart.Graph->BarCount() > 0;
            });
        }
        if (auto* daily = qobject_cast<TfrmDailyChart*>(&window)) {
            // Its caption button asks the product in the product box.
            for (int button = 0; button < daily->CaptionButtonStrip()->Count(); ++button)
                if (daily->CaptionButtonStrip()->Button(button)->toolTip() ==
                    QLatin1String("Select Product")) {
                    enterProduct_ = true;
                    daily->CaptionButtonStrip()->Button(button)->click();
                    enterProduct_ = false;
                }
            return loaded([daily] {
                const TDailyChart& chart = daily->Chart();
                return chart.Product() == kLayoutProduct && !chart.QueryPending() && chart.Bars().size() > 1;
            });
        }
        if (auto* spreader = qobject_cast<TfrmCtpArbOrderEntry*>(&window)) {
            // The pair and the size a user's desktop brings back: a futures
            // leg against the product, as the demo's desktop holds it.
            spreader->SetBounds(spreader->Left(), spreader->Top(), 900, 620);
            TCTPArbPrice pair{};
            qm::ctpapi::SetText(pair.YProdCode, "IF2601");
            qm::ctpapi::SetText(pair.XProdCode, kLayoutProduct);
            pair.YCodeType = kArbSourceCtp;
            pair.XCodeType = kArbSourceOwn;
            pair.MValue = 0.1;
            pair.ExchangeRate = 1;
            pair.YQty = pair.XQty = 1;
            pair.YTimeBreak = pair.XTimeBreak = 1000;
            pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;
            spreader->SelectPair(pair);
            return loaded(
                [spreader] { return std::string(spreader->CurrentPair().XProdCode) == kLayoutProduct; });
        }
        if (auto* single = qobject_cast<TfrmNewSingleWin*>(&window)) {
            // Its ticket's product box, with the quotes shown beside the ticket.
            if (!single->QuotePanelShown())
                single->btnQuote->click();
            single->txtProdCode->setText(product);
            emit single->txtProdCode->editingFinished();
            return loaded([single] { return single->QuoteProduct() == kLayoutProduct; });
        }
        return true;
    }

    // Keeps the faults of `window` under its class, the screen and the language in use.
    void Note(const std::string& name, const Form& window, const std::string& where = {})
    {
        checked_.insert(name);
        for (const std::string& fault : LayoutFaults(window))
            faults_[name + " [" + (where.empty() ? where_ : where) + " " + std::to_string(CurrentLanguage()) +
                    "] " + fault] = name;
    }

    qm::testing::TempSettingsDir settings_;
    std::string host_;
    const LayoutUser* user_ = &kLayoutUsers[0];
    bool loggedIn_ = false;
    bool enterProduct_ = false; // the product box is answered with the product
    bool simpleStyle_ = false;  // the login chooses the single-window desktop
    std::string opening_;       // the class being opened
    std::string where_;         // the screen in use
    std::set<std::string> checked_;
    // Each fault with the window class or dialog it was seen in.
    std::map<std::string, std::string> faults_;
};

TEST_F(WindowLayout, EveryWindowShowsItsTextsWholeOnTheScreenInEachLanguage)
{
    qm::testsupport::TestPki pki;
    const qm::testsupport::TestCert cert = pki.IssueLoopbackServer();
    SetBrokerCaFile(pki.CaFile().c_str());
    qm::testsupport::SimProcess sim(QM_SIM_PROGRAM,
                                    {"--data", QM_SIM_DEMO_DATA, "--cert", cert.certFile, "--key",
                                     cert.keyFile, "--trade-port", "0", "--web-port", "0"});
    unsigned port = 0;
    const std::string line = sim.ReadLine();
    ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port), 1) << line;
    host_ = "127.0.0.1:" + std::to_string(port);

    const QRect screenBefore = QGuiApplication::primaryScreen()->geometry();
    const bool simpleStyleBefore = LoginSettings.singleMode;
    qm::gui::ScopedDialogAnswers answers(Answers());
    InstallProgramOnce();
    qm::Installation reinstalled;
    InstallFolders(reinstalled);
    SetLayoutScreen(kLayoutScreens[0].size);
    FillScreen(*frmMain);
    ShowStartedProgram();

    std::vector<std::string> pending;
    for (const qm::wm::WindowClassInfo& info : qm::wm::WindowClasses())
        if (info.windowClass)
            pending.push_back(info.id);
    for (const LayoutUser& user : kLayoutUsers) {
        if (pending.empty())
            break;
        ASSERT_TRUE(LogInAs(user)) << "the login of " << user.id << " to quelmont-sim, left in login state "
                                   << static_cast<int>(UserLoginStatus) << " with the status line '"
                                   << frmMain->sbrMain->PanelText(0).toStdString() << "'";
        std::vector<std::string> refused;
        bool firstPass = true;
        for (const LayoutScreen& screen : kLayoutScreens) {
            where_ = screen.name;
            SetLayoutScreen(screen.size);
            FillScreen(*frmMain);
            for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
                SetLanguage(language);
                LayoutSettle();
                // The login's status line follows the language too.
                std::vector<std::string> statusFaults;
                EnglishLeftIn({frmMain->sbrMain->PanelText(0)}, statusFaults);
                for (const std::string& fault : statusFaults)
                    faults_["status bar [" + std::to_string(language) + "] " + fault] = "TfrmMain";
                const std::vector<std::string> closed = CheckEach(pending, screen.name);
                CheckLimitDialogs(user.account);
                CheckOrderChange();
                if (firstPass)
                    refused = closed;
                firstPass = false;
            }
        }
        std::printf("%s opened %zu window classes and dialogs\n", user.id, checked_.size());
        SetLanguage(LANG_ENGLISH);
        pending = refused;
    }
    for (const std::string& id : pending)
        faults_[id + " opens for none of the users"] = id;
    for (const LoginDesk& desk : kLoginDesks)
        CheckLoginDesk(desk);

    std::printf("Layout of %zu window classes and dialogs in three languages\n", checked_.size());
    std::set<std::string> waitingWithFaults;
    for (const auto& [fault, window] : faults_) {
        if (kLayoutWaiting.count(window)) {
            waitingWithFaults.insert(window);
            std::printf("waiting: %s\n", fault.c_str());
        } else {
            ADD_FAILURE() << fault;
        }
    }
    for (const auto& [window, why] : kLayoutWaiting)
        EXPECT_TRUE(waitingWithFaults.count(window))
            << window << " shows no layout fault any more: take it out of the waiting table";

    StopShownProgram();
    LoginSettings.singleMode = simpleStyleBefore;
    SetLayoutScreen(screenBefore.size());
    SetBrokerCaFile("");
}

} // namespace
