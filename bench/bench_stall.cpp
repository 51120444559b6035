// How long the main window's event loop stops answering, measured on the real windows offscreen:
// a timer that should fire every 10 ms records how late it came at most, while
//   (a) another connection holds the database's write lock for 20 s (BENCH_LOCK_SECONDS),
//   (b) 1,000,000 generated numbers are appended to the message editor,
//   (c) 100,000 contacts are imported from a CSV file,
//   (d) 10,000 selected messages are deleted from the pending folder.
// The windows are wired as the program wires them at start; prompts are answered at once.
// With BENCH_ENGINE_STOPPED=1 the sending engine and the memo reminders are stopped after the login.
// Prints one line per situation: the longest stall and how long the work took.
// Arguments pick situations ("a", "bcd", …; default all).
#include "BenchData.h"
#include "ScriptedPrompt.h"
#include "core/base/Clock.h"
#include "core/base/Gbk.h"
#include "core/devices/EngineThread.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/Startup.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/SqlTransaction.h"
#include "gui/compose/Frm_Edit_Info.h"
#include "gui/compose/MessageEditor.h"
#include "gui/compose/RecipientPane.h"
#include "gui/contacts/AddressBook.h"
#include "gui/contacts/ContactTransfer.h"
#include "gui/contacts/ContactTree.h"
#include "gui/contacts/Frm_IN_Data.h"
#include "gui/devices/Frm_Connect_Set.h"
#include "gui/devices/MainWindowFeed.h"
#include "gui/memo/MemoWindows.h"
#include "gui/numbers/NumberTools.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/Frm_login.h"
#include "gui/shell/MainCommands.h"
#include "gui/shell/MessageListView.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// A timer that should fire every 10 ms; the longest gap beyond that is the longest stall.
class StallMeter final
{
public:
    static constexpr int IntervalMs = 10;

    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(IntervalMs);
        QObject::connect(
            &m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart() - IntervalMs); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        // Whatever ran after the last tick counts too.
        return std::max(m_longest, m_since.elapsed() - IntervalMs);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs `work` with the stall meter going and prints the line of the situation.
void measure(const char *situation, const std::function<QString()> &work)
{
    StallMeter meter;
    // The loop settles first, so that the figure is the work's alone.
    QApplication::processEvents();
    QElapsedTimer took;
    meter.start();
    took.start();
    const QString result = work();
    const qint64 elapsed = took.elapsed();
    const qint64 stall = meter.stop();
    std::printf("%-44s longest stall %6lld ms   work %7lld ms   %s\n", situation, static_cast<long long>(stall),
        static_cast<long long>(elapsed), qPrintable(result));
    std::fflush(stdout);
}

// Runs `act` on the modal window of type T as soon as it is shown.
template <typename T> void whenShown(const std::function<void(T *)> &act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(window);
        }
    });
    poll->start();
}

void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

QString writeContactFile(const QString &path, int contacts)
{
    QRandomGenerator random(22);
    QString text = QStringLiteral("姓名,手机,单位\r\n");
    for (int i = 0; i < contacts; ++i)
        text
            += QStringLiteral("%1,%2,单位%3\r\n").arg(BenchData::randomName(random)).arg(13600000000LL + i).arg(i % 50);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(Gbk::encode(text));
    return path;
}

// One message stored as the editor stores it, copied in one statement to make `count`.
void addPendingMessages(QSqlDatabase db, int count)
{
    MessageStore::NewMessage note;
    note.sort = MessageCodes::Pending;
    note.readState = MessageCodes::Ordinary;
    note.text = QStringLiteral("待发短信");
    note.saved = Clock::now();
    note.userId = 1;
    note.userName = QStringLiteral("系统管理员");
    const qint64 first = MessageStore(db).insertMessage(note, { { QString(), QStringLiteral("13900000000"), {}, 1 } });
    QStringList columns;
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA table_info(SJNote)"));
    while (info.next())
        if (info.value(1).toString() != QLatin1String("ID"))
            columns << info.value(1).toString();
    const QString list = columns.join(QLatin1Char(','));
    QSqlQuery copy(db);
    copy.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                " INSERT INTO SJNote (%1) SELECT %1 FROM SJNote, n WHERE SJNote.ID = ?")
                     .arg(list));
    copy.addBindValue(count - 1);
    copy.addBindValue(first);
    copy.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString chosen = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("abcd");
    const int lockSeconds
        = qEnvironmentVariableIsSet("BENCH_LOCK_SECONDS") ? qEnvironmentVariableIntValue("BENCH_LOCK_SECONDS") : 20;

    QTemporaryDir home;
    Startup startup({ QApplication::applicationFilePath(), QStringLiteral("--home"), home.path() });
    if (startup.run() != Startup::Outcome::Ready) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(startup.message()));
        return 1;
    }
    if (chosen.contains(QLatin1Char('d')))
        addPendingMessages(startup.database(), 10000);

    OperatorSession session;
    ScriptedPrompt prompt;
    prompt.defaultAnswer = true;
    SoundCues sounds(startup.folder().filePath(QStringLiteral("WAV")));
    ShellContext context;
    context.db = startup.database();
    context.folder = startup.folder();
    context.settings = &startup.settings();
    context.pinyin = &startup.pinyin();
    context.session = &session;
    context.prompt = &prompt;
    context.sounds = &sounds;
    context.openUrl = [](const QUrl &) { return true; };

    {
        // As the program wires its windows and engine at start.
        EngineThread::Setup setup;
        setup.folder = startup.folder();
        setup.station = startup.station();
        setup.leaseSeconds = startup.leaseSeconds();
        EngineThread engine(setup);
        FrmMain window(context);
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
        QObject::connect(&editor, &MessageEditor::messagesChanged, &window, [&window] {
            window.Load_SMS(window.shownFolder());
            window.refreshFolderCounts();
        });

        whenShown<Frm_login>([](Frm_login *login) {
            login->User()->setCurrentIndex(0);
            login->EnterOK()->click();
        });
        window.start();
        waitFor([&session] { return session.loggedIn(); });
        // BENCH_ENGINE_STOPPED=1: the engine stays still, so that the figures are the window's own
        // work alone.
        if (qEnvironmentVariableIntValue("BENCH_ENGINE_STOPPED") == 1)
            engine.stop();

        if (chosen.contains(QLatin1Char('a'))) {
            measure("(a) database write-locked by another program", [&] {
                QString error;
                QSqlDatabase lock = Database::openConfigured(context.folder, &error, QStringLiteral("bench-lock"));
                QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE"));
                bool released = false;
                QTimer::singleShot(lockSeconds * 1000, [&] {
                    QSqlQuery(lock).exec(QStringLiteral("ROLLBACK"));
                    released = true;
                });
                waitFor([&released] { return released; });
                lock = QSqlDatabase();
                Database::close(QStringLiteral("bench-lock"));
                return QStringLiteral("locked %1 s").arg(lockSeconds);
            });
        }

        if (chosen.contains(QLatin1Char('b'))) {
            Frm_Edit_Info edit(context, &window);
            edit.show();
            QApplication::processEvents();
            measure("(b) 1,000,000 numbers generated into the editor", [&] {
                whenShown<QDialog>([](QDialog *generator) {
                    generator->findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"))
                        ->setText(QStringLiteral("13900000000"));
                    generator->findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"))
                        ->setText(QStringLiteral("13900999999"));
                    generator->findChild<QPushButton *>(QStringLiteral("ComCreate"))->click();
                    generator->reject();
                });
                edit.recipientPane()->generateNumbers();
                return QStringLiteral("%1 recipients").arg(edit.recipients().count());
            });
            edit.draft().recipients().clear();
            edit.hide();
        }

        if (chosen.contains(QLatin1Char('c'))) {
            const QString file = writeContactFile(QDir(home.path()).filePath(QStringLiteral("contacts.csv")), 100000);
            ContactTransfer transfer(context, &window);
            measure("(c) 100,000 contacts imported", [&] {
                prompt.files = QStringList { file };
                whenShown<Frm_IN_Data>([](Frm_IN_Data *mapping) {
                    mapping->findChild<QPushButton *>(QStringLiteral("CmdImport"))->click();
                });
                transfer.importCsv(0);
                // The contact tree is rebuilt in the background: the situation ends when it shows.
                waitFor([&contacts] { return !contacts.contactTree()->isRebuilding(); });
                const QVariant count = [&] {
                    QSqlQuery q(context.db);
                    q.exec(QStringLiteral("SELECT COUNT(*) FROM Linker_Info WHERE UNIT_list = 0"));
                    return q.next() ? q.value(0) : QVariant();
                }();
                return QStringLiteral("%1 contacts in the book").arg(count.toLongLong());
            });
        }

        if (chosen.contains(QLatin1Char('d'))) {
            window.Load_SMS(MessageCodes::Pending);
            QApplication::processEvents();
            window.ListSMS()->selectAll();
            const int selected = int(window.ListSMS()->selectedRowNumbers().size());
            measure("(d) 10,000 selected messages deleted", [&] {
                window.commands()->deleteMessages();
                return QStringLiteral("%1 selected, %2 rows left")
                    .arg(selected)
                    .arg(window.ListSMS()->model()->rowCount());
            });
        }

        window.setWaitForSending(false);
        context.contacts = nullptr;
        context.numbers = nullptr;
        context.memos = nullptr;
    }
    context.db = QSqlDatabase();
    return 0;
}
