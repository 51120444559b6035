#include "core/base/BuildConfig.h"
#include "core/devices/EngineThread.h"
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
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

// --version and --help are answered before the window system is reached, so that they work on a
// machine without a screen. -1: neither was asked for.
int answerInformationOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("morvica-sms %s\n", BuildConfig::Version);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: morvica-sms [--home DIR]\n\n"
                        "The SMS bulk-sending program with its windows.\n\n"
                        "  --home DIR     the data folder (default: $MORVICA_HOME, else ~/.local/share/morvica-sms)\n"
                        "  -h, --help     show this help and exit\n"
                        "  -v, --version  show the version and exit\n");
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int code = answerInformationOptions(argc, argv); code >= 0)
        return code;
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
        // Sending and receiving run in a thread of their own on a connection of their own, so that
        // a locked or slow database never stops the window; they start with the device window,
        // after the first login.
        EngineThread::Setup setup;
        setup.folder = startup.folder();
        setup.station = startup.station();
        setup.leaseSeconds = startup.leaseSeconds();
        EngineThread engine(setup);
        FrmMain window(context);
        QObject::connect(&engine, &EngineThread::opened, &window, [&window, &prompt](bool ok, const QString &error) {
            if (!ok)
                prompt.error(&window, QStringLiteral("短信发送与接收无法启动：%1").arg(error));
        });
        engine.launch();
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
        // Closing the window, SIGTERM and SIGINT all end the same way (the feed stops sending first).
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
