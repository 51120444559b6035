// The program from the keyboard and on a small screen: every top-level window's mnemonics are its
// own and its smallest size fits an 800×600 screen; Tab walks the main window's panes and every
// control of the editor; Ctrl+1 … Ctrl+5 open the folders; Shift+F10 and the Menu key open a list's
// menu.
#include "MainWindowFixture.h"
#include "WindowChecks.h"
#include "core/compose/RecipientList.h"
#include "core/contacts/ContactTables.h"
#include "core/devices/EngineThread.h"
#include "core/driver/ScriptedSerialPort.h"
#include "gui/compose/Frm_Birthday.h"
#include "gui/compose/Frm_Com_Use.h"
#include "gui/compose/Frm_Edit_Info.h"
#include "gui/compose/Frm_RestoreSMS.h"
#include "gui/compose/Frm_Short_Linfo.h"
#include "gui/compose/Frm_Timing_Send.h"
#include "gui/compose/Frm_link.h"
#include "gui/contacts/AddressBook.h"
#include "gui/contacts/ContactTree.h"
#include "gui/contacts/Frm_Data_move.h"
#include "gui/contacts/Frm_IN_Data.h"
#include "gui/contacts/Frm_Link_info.h"
#include "gui/contacts/Frm_Linker_Sort.h"
#include "gui/contacts/Frm_OptOut.h"
#include "gui/contacts/Frm_TXB.h"
#include "gui/contacts/OptOutAddDialog.h"
#include "gui/devices/AAequipment.h"
#include "gui/devices/Frm_Connect_Set.h"
#include "gui/memo/FrmTIME.h"
#include "gui/memo/Frm_RuChang.h"
#include "gui/memo/Frm_RuChangSW.h"
#include "gui/numbers/DesktopDialer.h"
#include "gui/numbers/Frm_Call_Linker.h"
#include "gui/numbers/Frm_Create_Number.h"
#include "gui/numbers/Frm_Linker_Adress.h"
#include "gui/numbers/frmFilter.h"
#include "gui/shell/AboutBox.h"
#include "gui/shell/DatabaseGroup.h"
#include "gui/shell/FrmJDT.h"
#include "gui/shell/FrmSortlist.h"
#include "gui/shell/Frm_Beifen.h"
#include "gui/shell/Frm_MIMA.h"
#include "gui/shell/Frm_SYSTEM.h"
#include "gui/shell/Frm_See_Info.h"
#include "gui/shell/Frm_User.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MainMenus.h"
#include "gui/shell/MessageListView.h"
#include "gui/shell/PreviewPane.h"
#include "gui/shell/SideBar.h"

#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <map>

namespace {

// The main window logged in as the program wires it: the address book owns the contact tree.
struct WiredMain : MainFixture
{
    // One recipient list shared by the compose windows that take one: Frm_link, Frm_Create_Number
    // and frmFilter in windows().
    RecipientList recipients;
    // Built on the fixture's db. The MainFixture base is constructed before any member, so db
    // already exists when this initializer runs.
    ContactTables tables { db };
    // Made in the constructor only after open(). AddressBook takes the main window's contact tree
    // and the main window as parent, and both exist only after open().
    std::unique_ptr<AddressBook> book;
    // Stays empty unless startEngine() runs. Only the Frm_Connect_Set maker calls it.
    std::unique_ptr<EngineThread> engine;
    // Handed to Frm_Call_Linker by its maker.
    DesktopDialer dialer { context };

    // The order matters. open() creates the main window that the address book is built around. The
    // book is stored in context.contacts before login(), so the context already points at it when
    // the login runs.
    WiredMain()
    {
        open();
        book = std::make_unique<AddressBook>(context, main->TreeLinker(), nullptr, main.get());
        context.contacts = book.get();
        login(QStringLiteral("系统管理员"));
    }
    // The destructor body runs before the members are destroyed. Clearing context.contacts here
    // means the context does not keep pointing at the book while `book` is being torn down.
    ~WiredMain() { context.contacts = nullptr; }

    // Builds and launches an engine whose ports come from a factory of ScriptedSerialPort objects
    // set to answer instantly. The engine is kept in `engine`, so it lives as long as the fixture,
    // and a reference to it is returned.
    EngineThread &startEngine()
    {
        EngineThread::Setup setup;
        setup.folder = context.folder;
        // A factory rather than one port, so the engine gets a new port on each call. Each port is
        // moved into a unique_ptr of its SerialPort base.
        setup.ports = [] {
            auto port = std::make_unique<ScriptedSerialPort>();
            port->answerInstantly();
            return std::unique_ptr<SerialPort>(std::move(port));
        };
        engine = std::make_unique<EngineThread>(setup);
        // Launched before returning, so the window given this engine starts with a running one.
        engine->launch();
        return *engine;
    }
};

using WindowMaker = std::function<std::unique_ptr<QWidget>(WiredMain &)>;

// Wraps make_unique so every maker in the map returns the same std::unique_ptr<QWidget> type,
// whatever window it builds.
template <typename W, typename... Args> std::unique_ptr<QWidget> make(Args &&...args)
{
    return std::make_unique<W>(std::forward<Args>(args)...);
}

// Every top-level window of the program, made as the program makes it.
const std::map<QString, WindowMaker> &windows()
{
    // A function-local static, built on the first call and reused afterwards. The FrmMain entry
    // returns an empty pointer, which withWindow takes to mean the main window itself. Frm_TXB
    // appears twice, once per mode. std::map keeps the entries sorted by name, and that is the
    // order of the data rows.
    static const std::map<QString, WindowMaker> all = {
        { QStringLiteral("FrmMain"), [](WiredMain &) { return std::unique_ptr<QWidget>(); } },
        { QStringLiteral("Frm_login"), [](WiredMain &f) { return make<Frm_login>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_User"), [](WiredMain &f) { return make<Frm_User>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_MIMA"), [](WiredMain &f) { return make<Frm_MIMA>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_SYSTEM"), [](WiredMain &f) { return make<Frm_SYSTEM>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_Beifen"),
            [](WiredMain &f) { return make<Frm_Beifen>(f.context, &f.devices, f.main.get()); } },
        { QStringLiteral("Frm_See_Info"), [](WiredMain &f) { return make<Frm_See_Info>(f.context, *f.main); } },
        { QStringLiteral("FrmSortlist"), [](WiredMain &f) { return make<FrmSortlist>(f.prompt, f.main.get()); } },
        { QStringLiteral("AboutBox"), [](WiredMain &f) { return make<AboutBox>(f.main.get()); } },
        { QStringLiteral("FrmJDT"), [](WiredMain &f) { return make<FrmJDT>(f.main.get()); } },
        { QStringLiteral("Frm_Edit_Info"),
            [](WiredMain &f) {
                // newMessage() puts the editor into the new-message state before it is shown and
                // checked.
                auto editor = std::make_unique<Frm_Edit_Info>(f.context, f.main.get());
                editor->newMessage();
                return std::unique_ptr<QWidget>(std::move(editor));
            } },
        { QStringLiteral("Frm_link"),
            [](WiredMain &f) { return make<Frm_link>(f.context, f.recipients, nullptr, f.main.get()); } },
        { QStringLiteral("Frm_Com_Use"),
            [](WiredMain &f) { return make<Frm_Com_Use>(f.context, nullptr, f.main.get()); } },
        { QStringLiteral("Frm_Short_Linfo"), [](WiredMain &f) { return make<Frm_Short_Linfo>(f.main.get()); } },
        { QStringLiteral("Frm_Timing_Send"),
            [](WiredMain &f) { return make<Frm_Timing_Send>(f.prompt, f.main.get()); } },
        { QStringLiteral("Frm_RestoreSMS"),
            [](WiredMain &f) { return make<Frm_RestoreSMS>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_Birthday"), [](WiredMain &f) { return make<Frm_Birthday>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_TXB"), [](WiredMain &f) { return make<Frm_TXB>(f.context, Frm_TXB::Mode::Normal); } },
        { QStringLiteral("Frm_TXB picker"),
            [](WiredMain &f) { return make<Frm_TXB>(f.context, Frm_TXB::Mode::RecipientPicker); } },
        { QStringLiteral("Frm_Link_info"), [](WiredMain &f) { return make<Frm_Link_info>(f.context, f.main.get()); } },
        { QStringLiteral("Frm_Linker_Sort"),
            [](WiredMain &f) { return make<Frm_Linker_Sort>(f.tables, f.prompt, f.main.get()); } },
        { QStringLiteral("Frm_Data_move"),
            [](WiredMain &f) {
                // Frm_Data_move is given the tables and a caption string.
                return make<Frm_Data_move>(f.tables, QStringLiteral("选择联系人目录"), f.main.get());
            } },
        { QStringLiteral("Frm_IN_Data"),
            [](WiredMain &f) {
                // A one-record import table with two header columns gives Frm_IN_Data data to lay
                // out.
                ImportTable table;
                table.header = { QStringLiteral("姓名"), QStringLiteral("手机") };
                table.records = { { QStringLiteral("张三"), QStringLiteral("13912345678") } };
                return make<Frm_IN_Data>(table, Frm_IN_Data::ImportRequest(), f.main.get());
            } },
        { QStringLiteral("Frm_OptOut"), [](WiredMain &f) { return make<Frm_OptOut>(f.context, f.main.get()); } },
        { QStringLiteral("OptOutAddDialog"), [](WiredMain &f) { return make<OptOutAddDialog>(f.main.get()); } },
        { QStringLiteral("Frm_Connect_Set"),
            [](WiredMain &f) { return make<Frm_Connect_Set>(f.context, *f.main, f.startEngine()); } },
        { QStringLiteral("AAequipment"),
            [](WiredMain &f) { return make<AAequipment>(f.prompt, QString(), f.main.get()); } },
        { QStringLiteral("Frm_RuChang"), [](WiredMain &f) { return make<Frm_RuChang>(f.context); } },
        { QStringLiteral("Frm_RuChangSW"), [](WiredMain &f) { return make<Frm_RuChangSW>(f.context, nullptr); } },
        { QStringLiteral("FrmTIME"), [](WiredMain &) { return make<FrmTIME>(); } },
        { QStringLiteral("Frm_Linker_Adress"),
            [](WiredMain &f) {
                // The path points into the fixture's data directory.
                return make<Frm_Linker_Adress>(
                    f.data.filePath(QStringLiteral("Communicate.dll")), f.prompt, f.main.get());
            } },
        { QStringLiteral("Frm_Call_Linker"),
            [](WiredMain &f) { return make<Frm_Call_Linker>(f.context, f.dialer, f.main.get()); } },
        { QStringLiteral("Frm_Create_Number"),
            [](WiredMain &f) {
                return make<Frm_Create_Number>(
                    f.context, f.recipients, f.data.filePath(QStringLiteral("Communicate.dll")), f.main.get());
            } },
        { QStringLiteral("frmFilter"),
            [](WiredMain &f) { return make<frmFilter>(f.context, f.recipients, f.main.get()); } },
    };
    return all;
}

// Shows the window (the main window when the maker gives none) and hands it to `check`.
void withWindow(const QString &name, const std::function<void(QWidget *, WiredMain &)> &check)
{
    // Each call gets a fresh fixture, so each window is checked against its own main window and
    // data.
    WiredMain f;
    // at() throws std::out_of_range for a name that is not in the map.
    std::unique_ptr<QWidget> made = windows().at(name)(f);
    QWidget *window = made ? made.get() : f.main.get();
    // When the main window is itself the subject, it is resized to the default size computed from
    // its screen's available area before it is shown.
    if (!made)
        f.main->resize(FrmMain::defaultSize(f.main->screen()->availableGeometry()));
    window->show();
    // Lets the show and layout events arrive before `check` measures anything.
    QCoreApplication::processEvents();
    check(window, f);
    // `made` was declared after `f`, so it is destroyed first, before the main window it may be
    // parented to.
    window->hide();
}

// Sends the key to the view and returns the pop-up menu it opened (closed again), or null.
QMenu *menuOpenedBy(QWidget *view, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // A QPointer becomes null if the menu is deleted, so the later checks never touch a destroyed
    // menu.
    QPointer<QMenu> opened;
    // Some lists run their menu modally: it is picked up and closed from inside its own loop.
    QTimer::singleShot(0, view, [&opened] {
        opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (opened)
            opened->close();
    });
    // Focus is moved to the view first, where a user's key press would arrive.
    view->setFocus();
    QTest::keyClick(view, key, modifiers);
    QCoreApplication::processEvents();
    // A menu opened with popup() leaves keyClick returning while the menu is still open, possibly
    // before the timer has fired. So the active popup is looked up directly as well.
    if (!opened)
        opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (opened)
        opened->close();
    // The pointer is returned after the menu is closed. Callers compare it by identity or test it
    // for null.
    return opened;
}

} // namespace

// Each private slot is one test; a slot with a _data companion runs once per data row.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // Runs before all tests. If main() did not get the 800×600 offscreen screen, this fails before
    // any window is measured.
    void initTestCase()
    {
        // The offscreen platform's screen is the small screen the windows must fit.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(800, 600));
    }

    // One data row per entry of windows(), named after its key.
    void windowsFitSmallScreenAndHaveOwnMnemonics_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &[name, maker] : windows())
            QTest::newRow(qPrintable(name)) << name;
    }
    // Faults are collected in one list, so a failing row reports duplicate mnemonics and size
    // faults together instead of stopping at the first.
    void windowsFitSmallScreenAndHaveOwnMnemonics()
    {
        QFETCH(QString, name);
        withWindow(name, [](QWidget *window, WiredMain &) {
            QStringList faults = WindowChecks::duplicateMnemonics(window);
            // Computed even when the window fits; it is used only in the fault message.
            const QSize smallest = WindowChecks::smallestSize(window);
            if (!WindowChecks::fitsSmallScreen(window))
                faults << QStringLiteral("smallest size %1×%2").arg(smallest.width()).arg(smallest.height());
            // Opened on an 800×600 screen the window is no larger than the screen leaves it (a
            // maximised one is the screen's by definition).
            const QSize room = window->screen()->availableGeometry().size().boundedTo(WindowChecks::SmallScreenRoom);
            if (!window->isMaximized() && (window->width() > room.width() || window->height() > room.height()))
                faults << QStringLiteral("opens at %1×%2").arg(window->width()).arg(window->height());
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        });
    }

    // Tab and Shift+Tab walk the folder tree, the list, the preview and the contact tree, with the
    // address book owning the contact tree as in the program; Ctrl+1 … Ctrl+5 open the folders
    // from any pane, and the menu shows the keys.
    void mainWindowWalk()
    {
        // Only this fixture's constructor logs in, so the walk starts from the logged-in window.
        WiredMain f;
        // One received message gives the list a row and the preview a text.
        f.addReceived(QStringLiteral("13900000001"), QString(), QStringLiteral("m1"), QDateTime::currentDateTime());
        // Key clicks and focus changes need an active window, so the test waits for activation
        // before walking.
        f.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
        // This is the order Tab must visit the panes in.
        const QList<QWidget *> panes
            = { f.main->TreeSMS(), f.main->ListSMS(), f.main->SMSYL()->SMStxt(), f.main->TreeLinker() };
        panes.first()->setFocus();
        // A failed check inside walkTabs only leaves walkTabs. The failure state is tested next so
        // this test stops there too.
        WindowChecks::walkTabs(f.main.get(), panes);
        if (QTest::currentTestFailed())
            return;

        // No folder in this order equals the one shown before it, starting from the inbox shown
        // after the login. Each press must therefore really change the folder, and the last one
        // returns to folder 1.
        for (int folder : { 3, 5, 2, 4, 1 }) {
            // The action for folder N is named SMS_FolderN; its shortcut must be Ctrl+N.
            QAction *open = f.action(QStringLiteral("SMS_Folder%1").arg(folder));
            QCOMPARE(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(folder)));
            // Through the window, as keys arrive: shortcuts are matched on the way.
            QTest::keySequence(f.main->windowHandle(), open->shortcut());
            QCOMPARE(f.main->shownFolder(), folder);
            QCOMPARE(f.main->TreeSMS()->selectedFolder(), folder);
        }
        // Back in the inbox, the one received message is listed again.
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        // From a launcher page the keys bring the messages back.
        f.main->showSidePage(SideBar::Affairs);
        // Sent while the launcher page, not the message page, is showing.
        QTest::keySequence(f.main->windowHandle(), QKeySequence(QStringLiteral("Ctrl+2")));
        // PicSMS is the message page; the shortcut must have brought it back into view.
        QVERIFY(f.main->findChild<QWidget *>(QStringLiteral("PicSMS"))->isVisible());
        QCOMPARE(f.main->shownFolder(), 2);
    }

    // Shift+F10 and the Menu key open each list's own menu, as a right click on its current row.
    void menuKeysOpenListMenus_data()
    {
        // Key and modifiers are stored as ints and cast back in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void menuKeysOpenListMenus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Turns the fetched ints back into Qt's key and modifier types for menuOpenedBy.
        const auto press
            = [&](QWidget *view) { return menuOpenedBy(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); };
        WiredMain f;
        f.addReceived(QStringLiteral("13900000001"), QString(), QStringLiteral("m1"), QDateTime::currentDateTime());
        // The inbox holds the received message, so the list has a current row for the menu.
        f.main->openFolder(1);
        // Compared by pointer: the opened menu must be the list menu owned by the main window's
        // menus.
        QCOMPARE(press(f.main->ListSMS()), f.main->menus()->listMenu());
        // Gives the contact tree a top-level item, which the tree only shows after a rebuild.
        f.tables.addDirectory(0, QStringLiteral("客户"), 1);
        f.book->contactTree()->rebuild();
        // QTRY_VERIFY polls while processing events, up to its default timeout, until the rebuild
        // is over.
        QTRY_VERIFY(!f.book->contactTree()->isRebuilding());
        // The menu keys act on the current item, so one is chosen first.
        f.main->TreeLinker()->setCurrentItem(f.main->TreeLinker()->topLevelItem(0));
        QCOMPARE(press(f.main->TreeLinker()), f.book->contactTree()->menu());
        // Other keys stay the list's own.
        QVERIFY(!menuOpenedBy(f.main->ListSMS(), Qt::Key_F10, Qt::NoModifier));

        // Shown so its views are visible and can take focus and open menus. Only the fact that
        // some menu opened is checked.
        Frm_TXB book(f.context, Frm_TXB::Mode::Normal);
        book.show();
        QVERIFY(press(book.ListView1()));
        QVERIFY(press(book.TreeView1()));

        Frm_Edit_Info editor(f.context, f.main.get());
        editor.newMessage();
        // One recipient gives the editor's recipient table a row to make current.
        editor.recipients().addTyped(QStringLiteral("13912345678"), QStringLiteral("张三"));
        editor.show();
        auto *recipients = editor.findChild<QTableView *>(QStringLiteral("ListView1"));
        // Row 0, column 0 becomes current, so the key acts on that row.
        recipients->setCurrentIndex(recipients->model()->index(0, 0));
        QVERIFY(press(recipients));
    }

    // In the editor Tab leaves the text and reaches every control of the window, the recipient
    // box, 通信簿, 批量生成 and 导入/出 among them, and comes round again.
    void editorWalk()
    {
        WiredMain f;
        Frm_Edit_Info editor(f.context, f.main.get());
        editor.newMessage();
        editor.recipients().addTyped(QStringLiteral("13912345678"), QStringLiteral("张三"));
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // TextDX is the message text; the walk starts and must end here.
        auto *text = editor.findChild<QPlainTextEdit *>(QStringLiteral("TextDX"));
        text->setFocus();
        QSet<QWidget *> reached;
        // The walk is capped at 100 steps, so a focus cycle that never returns to the text ends
        // instead of hanging. The compare below then fails.
        for (int step = 0; step < 100; ++step) {
            QTest::keyClick(editor.focusWidget(), Qt::Key_Tab);
            QWidget *now = editor.focusWidget();
            if (now == text)
                break;
            reached << now;
        }
        QCOMPARE(editor.focusWidget(), text);
        // Tab must move focus out of the text rather than being typed into it as a tab character.
        QVERIFY(!text->toPlainText().contains(QLatin1Char('\t')));
        QStringList missed;
        // A widget counts as reachable when it is visible, enabled and takes Tab focus. Widgets
        // with a focus proxy are left out because their focus goes to the proxy.
        for (QWidget *w : editor.findChildren<QWidget *>()) {
            if (w != text && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
                && !reached.contains(w))
                missed << w->objectName() + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char(' '))));
        // These named controls must each have been reached, even though the loop above already
        // covers every reachable widget.
        for (const char *name : { "SMScode", "VsN_Link_Data", "VsN_Create_Number", "VsN_In_Data", "ListView1" })
            QVERIFY2(reached.contains(editor.findChild<QWidget *>(QLatin1String(name))), name);
    }

    // A failed connection test writes its answer into the settings dialog: the dialog still fits,
    // its buttons on the screen.
    void settingsFitAfterFailedConnectionTest()
    {
        withWindow(QStringLiteral("Frm_SYSTEM"), [](QWidget *window, WiredMain &) {
            // The Frm_SYSTEM maker builds a Frm_SYSTEM, so the cast holds for this name.
            auto *settings = static_cast<Frm_SYSTEM *>(window);
            DatabaseGroup *database = settings->databaseGroup();
            // The engine is chosen by its item data, not by its position in the box.
            database->engineBox()->setCurrentIndex(database->engineBox()->findData(int(SqlEngine::Postgres)));
            // Host and port are set for the connection test, which the test's name says fails.
            database->hostEdit()->setText(QStringLiteral("127.0.0.1"));
            database->portBox()->setValue(1);
            // The spy is attached before testConnection(), so a signal emitted at once is not
            // missed.
            QSignalSpy tested(database, &DatabaseGroup::connectionTested);
            database->testConnection();
            // Polls up to 20000 ms for the single answer.
            QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 20000);
            // Lets the layout take in the answer text before the window is measured.
            QCoreApplication::processEvents();
            const QSize smallest = WindowChecks::smallestSize(window);
            QVERIFY2(WindowChecks::fitsSmallScreen(window),
                qPrintable(QStringLiteral("smallest size %1×%2").arg(smallest.width()).arg(smallest.height())));
        });
    }
};

// A hand-written main instead of QTEST_MAIN, so the platform can be chosen before the application
// exists.
int main(int argc, char *argv[])
{
    // One offscreen screen of 800×600, the small screen every window must fit.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QT_TESTCASE_SOURCEDIR "/small-screen.json");
    QApplication app(argc, argv);
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard.moc"
