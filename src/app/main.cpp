#include "core/base/Clock.h"
#include "core/devices/SendingEngine.h"
#include "core/memo/MemoReminders.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/Startup.h"
#include "core/shell/StopSignals.h"
#include "core/store/Reconnector.h"
#include "gui/compose/MessageEditor.h"
#include "gui/contacts/AddressBook.h"
#include "gui/devices/Frm_Connect_Set.h"
#include "gui/devices/MainWindowFeed.h"
#include "gui/memo/MemoWindows.h"
#include "gui/numbers/NumberTools.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/MessageBoxPrompt.h"
#include "gui/shell/ProgramIdentity.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"
#include "gui/shell/StartupNotices.h"
#include "gui/shell/TrayIcon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramIdentity::apply();
    // A window hidden in the tray is not a reason to end: only the main window's exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own dialogs (print preview, file choosers) in Chinese.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    MessageBoxPrompt prompt;
    Startup startup(QApplication::arguments());
    switch (startup.run()) {
    case Startup::Outcome::Ready:
        break;
    case Startup::Outcome::AlreadyRunning:
        prompt.warning(nullptr, startup.message());
        return 0;
    case Startup::Outcome::FolderError:
    case Startup::Outcome::DatabaseError:
        prompt.error(nullptr, startup.message());
        return 1;
    }

    StartupNotices::show(startup, prompt);

    OperatorSession session;
    SoundCues sounds(startup.folder().filePath(QStringLiteral("WAV")));
    ShellContext context;
    context.db = startup.database();
    context.folder = startup.folder();
    context.settings = &startup.settings();
    context.pinyin = &startup.pinyin();
    context.session = &session;
    context.prompt = &prompt;
    context.sounds = &sounds;
    context.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    context.executable = QApplication::applicationFilePath();

    int result = 0;
    {
        // Sending and receiving start with the device window, after the first login.
        SendingEngine engine(context.db, context.settings, context.folder);
        if (!startup.station().isEmpty())
            engine.setWorkstation(startup.station(), startup.leaseSeconds());
        FrmMain window(context);
        MainWindowFeed feed(engine, window, context);
        Frm_Connect_Set devices(context, window, engine);
        window.setDeviceWindow(&devices);
        MessageEditor editor(context, &window);
        window.setMessageEditor(&editor);
        AddressBook contacts(context, window.TreeLinker(), &editor, &window);
        context.contacts = &contacts;
        NumberTools numbers(context);
        context.numbers = &numbers;
        MemoWindows memos(context);
        context.memos = &memos;
        // A memo's on-screen reminder becomes a desktop notification through the tray icon.
        MemoReminders reminders(context.db);
        QObject::connect(&reminders, &MemoReminders::reminderDue, &window, [&window](const Memo &memo) {
            if (window.tray())
                window.tray()->notify(MemoReminders::title(), MemoReminders::message(memo));
        });
        QTimer reminderTimer;
        reminderTimer.setInterval(1000);
        QObject::connect(&reminderTimer, &QTimer::timeout, &reminders, [&reminders] { reminders.tick(Clock::now()); });
        reminderTimer.start();
        // What the editor saved, sent or deleted shows in the folder on view and in the counts.
        QObject::connect(&editor, &MessageEditor::messagesChanged, &window, [&window] {
            window.Load_SMS(window.shownFolder());
            window.refreshFolderCounts();
        });
        // The window's connection, lost with its server, is opened anew; the folders are read again.
        Reconnector windowConnection(context.db);
        windowConnection.watch();
        QObject::connect(&windowConnection, &Reconnector::reconnected, &window, [&window] {
            window.Load_SMS(window.shownFolder());
            window.refreshFolderCounts();
        });
        QObject::connect(&window, &FrmMain::exited, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // Closing the window, SIGTERM and SIGINT all end the same way: sending stops, the messages
        // devices are sending are answered and recorded (for at most half a minute), then exit.
        window.setWaitForSending(true);
        QObject::connect(&window, &FrmMain::stopSendingRequested, &engine, &SendingEngine::beginShutdown);
        QObject::connect(&engine, &SendingEngine::shutdownComplete, &window, &FrmMain::sendingStopped);
        StopSignals stopSignals;
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &window, [&window] {
            window.setExitMark(true);
            window.close();
        });
        window.start();
        result = QApplication::exec();
        context.contacts = nullptr;
        context.numbers = nullptr;
        context.memos = nullptr;
    }
    // The connection closes with the start-up state; nothing may hold it by then.
    context.db = QSqlDatabase();
    return result;
}
