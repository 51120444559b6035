/*
 * Exercises ContactTransfer's CSV and DAT import and its XLSX export through the real mapping
 * dialog, checking the database, the prompts shown and the contact-tree rebuilds. init gives each
 * test a fresh ShellFixture: its prompt queues supply chosen files and answers and record every
 * message shown, and CountingHook stands in for the shell's contacts hook. importCsv blocks while
 * the modal mapping dialog runs, so a test first queues its file and schedules its dialog action
 * with whenMappingShown or clickInDialog, and only then calls the transfer method. Results are
 * read back by SQL counts on Linker_Info.
 */
#include "HeldWriteLock.h"
#include "LoopTicks.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/base/Gbk.h"
#include "core/contacts/ContactImportFields.h"
#include "core/contacts/ContactTables.h"
#include "gui/contacts/ContactTransfer.h"
#include "gui/contacts/Frm_IN_Data.h"
#include "gui/shell/ContactsHook.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

namespace {

// Stub hook whose other actions do nothing; rebuilds counts rebuildContactTree calls, so a test
// can tell whether an import refreshed the tree.
class CountingHook final : public ContactsHook
{
public:
    int rebuilds = 0;
    void openAddressBook(QWidget *, bool) override { }
    void pickRecipients(QWidget *, RecipientList &) override { }
    void newContact(QWidget *, const QString &) override { }
    std::optional<ContactPick> pickContact(QWidget *, PickFor) override { return std::nullopt; }
    void rebuildContactTree() override { ++rebuilds; }
};

// Maps a column name to its index in ContactImportFields, which the tests also use as the row of
// that field in the dialog's field list.
int row(const char *column)
{
    return ContactImportFields::indexOfColumn(QString::fromLatin1(column));
}

// Runs `act` on the mapping dialog once it is shown (the file is read on a worker first).
void whenMappingShown(const std::function<void(Frm_IN_Data *)> &act)
{
    // A zero-delay timer fires inside the modal dialog's own event loop. While no Frm_IN_Data is
    // active yet, for example because the file is still being read, it queues itself again for a
    // later pass and keeps polling.
    QTimer::singleShot(0, [act] {
        if (auto *dialog = qobject_cast<Frm_IN_Data *>(QApplication::activeModalWidget()))
            act(dialog);
        else
            whenMappingShown(act);
    });
}

// Clicks a button of the mapping dialog once it is shown.
void clickInDialog(const char *button, std::function<void(Frm_IN_Data *)> before = {})
{
    whenMappingShown([=](Frm_IN_Data *dialog) {
        if (before)
            before(dialog);
        // Finds the button by object name, so the name passed in must match a QPushButton in the
        // dialog.
        dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
}

} // namespace

class TestContactTransferGui : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so each test starts with its own database, data
    // folder and prompt queues.
    std::unique_ptr<ShellFixture> f;
    // Outlives the individual tests because the test object is created once, which is why init
    // resets its counter.
    CountingHook m_hook;
    // Parent widget for ContactTransfer; importCsv checks that it is enabled again after the
    // import.
    QWidget m_window;

    // Writes the bytes into the fixture's data folder and returns the full path, or an empty path
    // if the file cannot be opened.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = f->data.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(bytes);
        return path;
    }

    int contacts()
    {
        // Counts only rows whose UNIT_list is 0, which is what the tests treat as imported
        // contacts.
        return TestSql::scalar(f->db, QStringLiteral("SELECT COUNT(*) FROM Linker_Info WHERE UNIT_list = 0")).toInt();
    }

private slots:
    void init()
    {
        f = std::make_unique<ShellFixture>();
        f->session.User_ID = 1;
        // Grants both contact transfer rights; rightsRefused withdraws the import one again.
        f->session.rights[int(Right::Linker_In_OR)] = true;
        f->session.rights[int(Right::Linker_Out_OR)] = true;
        f->context.contacts = &m_hook;
        // Without this reset, counts from earlier tests would carry over.
        m_hook.rebuilds = 0;
    }

    void cleanup() { f.reset(); }

    // Rows start mapped from the header by position; the check follows the mapping only.
    void mappingDialog()
    {
        ImportTable table;
        table.header = { QStringLiteral("姓名"), QStringLiteral("备注"), QStringLiteral("备注") };
        table.records = { { QStringLiteral("张三"), QStringLiteral("a"), QStringLiteral("b") } };
        Frm_IN_Data dialog(table, {});
        QTreeWidget *list = dialog.fieldList();
        // The field list has one row per import target, regardless of how many columns the file
        // has.
        QCOMPARE(list->topLevelItemCount(), int(ContactImportFields::targets().size()));
        QCOMPARE(list->topLevelItem(row("Link_men"))->checkState(0), Qt::Checked);
        QCOMPARE(list->topLevelItem(row("Link_men"))->text(2), QStringLiteral("姓名"));
        // Four entries: NoField followed by the three header columns, including both 备注 columns.
        QCOMPARE(dialog.fieldChooser()->count(), 4);
        QCOMPARE(dialog.fieldChooser()->itemText(0), Frm_IN_Data::NoField);
        QCOMPARE(dialog.fieldChooser()->currentIndex(), 1); // row 1 selected, showing its field
        // Cell (0, 2) of the preview holds the third column of the first record, i.e. the second
        // 备注 value.
        QCOMPARE(dialog.preview()->item(0, 2)->text(), QStringLiteral("b"));

        // The second 备注 (position 2) for the remark.
        list->setCurrentItem(list->topLevelItem(row("Remark")));
        // Maps the field to column position 2, so the two identically named columns are told apart
        // by position.
        dialog.mapSelected(2);
        QCOMPARE(dialog.mapping().at(row("Remark")), 2);
        // " <无> " unmaps and unchecks.
        dialog.mapSelected(-1);
        QCOMPARE(dialog.mapping().at(row("Remark")), -1);
        QCOMPARE(list->topLevelItem(row("Remark"))->checkState(0), Qt::Unchecked);
        QVERIFY(list->topLevelItem(row("Remark"))->text(2).isEmpty());
        // Checking a row by its box does not map it.
        list->topLevelItem(row("Email1"))->setCheckState(0, Qt::Checked);
        QCOMPARE(list->topLevelItem(row("Email1"))->checkState(0), Qt::Unchecked);
        QCOMPARE(dialog.mapping().at(row("Email1")), -1);
    }

    void importCsv()
    {
        f->prompt.files << writeFile(
            QStringLiteral("a.csv"), Gbk::encode(QStringLiteral("姓名,手机\n张三,139\n\"李,四\",138\n")));
        // Must be scheduled before importCsv, which only returns once the dialog has closed.
        clickInDialog("CmdImport");
        ContactTransfer transfer(f->context, &m_window);
        QVERIFY(transfer.importCsv(0));
        QCOMPARE(contacts(), 2);
        // The summary is the only prompt shown for a clean import.
        QCOMPARE(f->prompt.shown.size(), 1);
        QCOMPARE(f->prompt.shown.last().title, ContactTransfer::ImportedTitle);
        QVERIFY(f->prompt.lastText().startsWith(ContactTransfer::ImportedMessage));
        QVERIFY(f->prompt.lastText().contains(QStringLiteral("新增联系人：2")));
        QCOMPARE(m_hook.rebuilds, 1);
        QVERIFY(m_window.isEnabled());
    }

    // A quote that never closes: the operator is told its line and chooses whether the records
    // from it on are imported too.
    void unclosedQuoteAsks_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("imported");
        QTest::newRow("go on") << true << 3;
        QTest::newRow("stop before it") << false << 1;
    }

    void unclosedQuoteAsks()
    {
        QFETCH(bool, goOn);
        QFETCH(int, imported);
        f->prompt.files << writeFile(
            QStringLiteral("q.csv"), Gbk::encode(QStringLiteral("姓名,手机\n张三,139\n\"李四,138\n王五,137\n")));
        // Answer consumed by the question prompt about the unclosed quote.
        f->prompt.answers << goOn;
        clickInDialog("CmdImport");
        ContactTransfer transfer(f->context, &m_window);
        QVERIFY(transfer.importCsv(0));
        QCOMPARE(f->prompt.shown.first().icon, Prompt::Icon::Question);
        QVERIFY2(
            f->prompt.shown.first().text.contains(QStringLiteral("第 3 行")), qPrintable(f->prompt.shown.first().text));
        QCOMPARE(contacts(), imported);
        // 王五 follows the unclosed quote and is imported only when the operator goes on.
        QCOMPARE(
            TestSql::scalar(f->db, QStringLiteral("SELECT COUNT(*) FROM Linker_Info WHERE Link_men = '王五'")).toInt(),
            goOn ? 1 : 0);
    }

    // A long file is written away from the window's thread: every contact arrives with its number,
    // and the window's event loop turned meanwhile.
    void longImportWhileTheWindowRuns()
    {
        constexpr int Count = 3000;
        QString text = QStringLiteral("姓名,手机\n");
        for (int i = 0; i < Count; ++i)
            text += QStringLiteral("联系人%1,%2\n").arg(i).arg(13600000000LL + i);
        f->prompt.files << writeFile(QStringLiteral("long.csv"), Gbk::encode(text));
        LoopTicks ticks;
        int ticked = 0;
        whenMappingShown([&](Frm_IN_Data *dialog) {
            // Counts event-loop turns during the synchronous click; a count above zero shows that
            // the window's loop ran while the rows were written.
            ticks.start();
            dialog->importButton()->click();
            ticked = ticks.stop();
        });
        ContactTransfer transfer(f->context, &m_window);
        QVERIFY(transfer.importCsv(0));
        QVERIFY(ticked > 0);
        QCOMPARE(contacts(), Count);
        // 3000 distinct numbers in the range means no row was lost or merged.
        QCOMPARE(TestSql::scalar(f->db,
                     QStringLiteral("SELECT COUNT(DISTINCT Link_Tel) FROM Linker_Info"
                                    " WHERE Link_Tel BETWEEN '13600000000' AND '13600002999'"))
                     .toInt(),
            Count);
        // The last row's name is paired with the last number, so names and numbers stayed aligned.
        QCOMPARE(TestSql::scalar(f->db, QStringLiteral("SELECT Link_men FROM Linker_Info WHERE Link_Tel='13600002999'"))
                     .toString(),
            QStringLiteral("联系人2999"));
        QVERIFY(f->prompt.lastText().contains(QStringLiteral("新增联系人：%1").arg(Count)));
        QCOMPARE(m_hook.rebuilds, 1);
    }

    // Another program holds the write lock: the import says that the database is busy and that
    // the address book did not change.
    void busyDatabaseLeavesTheBook()
    {
        f->prompt.files << writeFile(
            QStringLiteral("a.csv"), Gbk::encode(QStringLiteral("姓名,手机\n张三,139\n李四,138\n")));
        // A failed import leaves the dialog open for another try: it is closed after the click.
        whenMappingShown([](Frm_IN_Data *dialog) {
            dialog->importButton()->click();
            // Closes the dialog after the failed click so that importCsv can return.
            dialog->reject();
        });
        ContactTransfer transfer(f->context, &m_window);
        {
            // Held only inside this scope, so the lock is released before the checks below.
            HeldWriteLock lock(f->data.folder());
            QVERIFY(lock.held());
            QVERIFY(!transfer.importCsv(0));
        }
        QCOMPARE(f->prompt.lastText(), QStringLiteral("文件导入失败，通信簿未改变：数据库正被其他程序占用"));
        QCOMPARE(contacts(), 0);
        QCOMPARE(m_hook.rebuilds, 0);
    }

    // No record with a name: the message, and the dialog stays open for another mapping.
    void noRecordsKeepsDialog()
    {
        // Plain ASCII bytes. The only record has an empty name, so nothing qualifies for import.
        f->prompt.files << writeFile(QStringLiteral("a.csv"), "Link_men,Link_Tel\n,139\n");
        bool stillOpen = false;
        whenMappingShown([&](Frm_IN_Data *dialog) {
            dialog->importButton()->click();
            // Read immediately after the click, before reject closes the dialog.
            stillOpen = dialog->isVisible();
            dialog->reject();
        });
        ContactTransfer transfer(f->context, &m_window);
        QVERIFY(!transfer.importCsv(0));
        QVERIFY(stillOpen);
        QCOMPARE(f->prompt.lastText(), ContactTransfer::NoRecordsMessage);
        QCOMPARE(m_hook.rebuilds, 0);
    }

    void rightsRefused()
    {
        // Without the import right, both importCsv and importDat are refused.
        f->session.rights[int(Right::Linker_In_OR)] = false;
        f->prompt.files << QStringLiteral("/never/asked.csv");
        ContactTransfer transfer(f->context, &m_window);
        QVERIFY(!transfer.importCsv(0));
        QVERIFY(!transfer.importDat(0));
        // The queued file is still there, so no file chooser was shown for either call.
        QCOMPARE(f->prompt.files.size(), 1);
        QCOMPARE(f->prompt.lastText(), QStringLiteral("对不起，你没有该操作的权限！"));
    }

    // A file that is no old book says so, and the trees are rebuilt all the same.
    void datWithoutBook()
    {
        // A database file taken from the source tree given by SMS_SOURCE_DIR, followed by a DAT
        // path that does not exist.
        f->prompt.files << QDir(qEnvironmentVariable("SMS_SOURCE_DIR"))
                               .filePath(QStringLiteral("tests/contacts/data/DateTestDatabase.mdb"));
        f->prompt.files << f->data.filePath(QStringLiteral("missing.DAT"));
        ContactTransfer transfer(f->context, &m_window);
        // JET4DUMP_PROGRAM is a macro expected from the build.
        transfer.setJet4Program(QStringLiteral(JET4DUMP_PROGRAM));
        QVERIFY(!transfer.importDat(0));
        QVERIFY(f->prompt.lastText().contains(QStringLiteral("没有旧版本软件的通信簿")));
        QVERIFY(!transfer.importDat(0));
        QVERIFY(f->prompt.lastText().contains(QStringLiteral("无法打开文件")));
        // One rebuild for each failed attempt.
        QCOMPARE(m_hook.rebuilds, 2);
        QCOMPARE(contacts(), 0);
    }

    // The export writes the contacts the operator sees and opens the workbook.
    void exportOpensWorkbook()
    {
        ContactTables tables(f->db);
        const qint64 mine = tables.addContact({ { QStringLiteral("Link_men"), QStringLiteral("张三") } });
        // Personally is 9 here, which the test treats as another operator's contact.
        const qint64 theirs = tables.addContact(
            { { QStringLiteral("Link_men"), QStringLiteral("李四") }, { QStringLiteral("Personally"), 9 } });
        QList<QUrl> opened;
        f->context.openUrl = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        f->prompt.files << f->data.filePath(QStringLiteral("out"));
        ContactTransfer transfer(f->context, &m_window);
        transfer.exportXlsx({ mine, theirs });
        QCOMPARE(opened.size(), 1);
        // The chosen path "out" gets the ".xlsx" suffix appended.
        QCOMPARE(opened.first().toLocalFile(), f->data.filePath(QStringLiteral("out.xlsx")));
        QVERIFY(QFile::exists(opened.first().toLocalFile()));

        // Only another operator's contact: nothing to export, no file chooser.
        f->prompt.files << f->data.filePath(QStringLiteral("none.xlsx"));
        transfer.exportXlsx({ theirs });
        // The second queued file was never taken, so no chooser was opened.
        QCOMPARE(f->prompt.files.size(), 1);
        QCOMPARE(opened.size(), 1);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need.
QTEST_MAIN(TestContactTransferGui)
#include "tst_contacttransfer_gui.moc"
