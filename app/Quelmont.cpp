// The program entry: the application object, the main window first (so it
// is the main form), the other forms created at start, and the message loop
// until the main window closes.
//
// Settings and data live in $XDG_CONFIG_HOME/quelmont and
// $XDG_DATA_HOME/Quelmont; setting those variables gives a run its own folders.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "app/Folders.h"
#include "core/Commonio.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"

namespace {

int g_stopPipe[2] = {-1, -1};

void ShowException(const char* text)
{
    if (qApp)
        qm::gui::MessageBox(QString::fromUtf8(text), QStringLiteral("Quelmont"));
    else
        fprintf(stderr, "quelmont: %s\n", text);
}

void OnStopSignal(int)
{
    // The interrupted code may be about to read errno; a full pipe must not change it.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_stopPipe[1], &byte, 1);
    errno = savedErrno;
}

// A session end or an interrupt closes the terminal the orderly way: the
// user is logged out and every module is released. The signal handler only
// writes to a pipe; the close runs in the event loop.
void CloseOnStopSignals(QObject* owner)
{
    if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        perror("quelmont: pipe");
        return;
    }
    auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char bytes[16];
        while (read(g_stopPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (frmMain)
            frmMain->CloseOnRequest();
    });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// A crash writes the log lines still waiting for their burst to end, then
// ends the program as the signal would have.
void OnFatalSignal(int signal)
{
    WriteWaitingLogLinesOnCrash();
    raise(signal); // the default action is back (SA_RESETHAND)
}

void WriteLogOnFatalSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
}

// Lines wait for their burst to end only while the loop is busy: a box
// opened inside a burst runs a loop of its own, and its first sleep writes them.
void FlushLogBeforeSleeping(QObject* owner)
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, owner,
                     [] { FlushLogLines(); });
}

// The windows repaint a few cells many times a second while prices stream.
// Drawn through shared memory, each repaint first waits for the X server to
// be done with the last one: a round trip per frame that wakes this thread
// and the X event thread (about 90 wake-ups a second at 160 updates a
// second). Sent through the connection, a repaint of a few cells needs no
// answer. A value the user gave the variable is left as it is.
void DrawThroughTheXConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // The embedded browser shares its GL contexts; this must precede the application.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        DrawThroughTheXConnection();
        QApplication application(argc, argv);
        // Every text and number format of the program is written with the C
        // library's formats, which must not follow the user's decimal comma.
        setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName(QStringLiteral("Quelmont"));
        CloseOnStopSignals(&application);
        WriteLogOnFatalSignals();
        FlushLogBeforeSleeping(&application);

        auto* main = new TfrmMain;
        CreateAutoForms(main);
        qm::Installation program;
        InstallFolders(program);
        main->SetWindowState(qm::gui::wsMaximized);
        application.exec();
        // The main window is freed once the loop is back, before what the
        // folders installed; whatever is left at the end goes with the
        // application.
        delete frmMain.data();
    } catch (const std::exception& exception) {
        ShowException(exception.what());
    } catch (...) {
        ShowException("Unknown exception");
    }
    return 0;
}
