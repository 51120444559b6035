// The do-not-send list window on a real data folder: what it lists, adding and removing numbers as
// an operator with and without the right, and a database that refuses the change.
#include "FixedClock.h"
#include "NumberCases.h"
#include "ShellFixture.h"
#include "core/contacts/OptOutListModel.h"
#include "core/devices/OptOutFilter.h"
#include "core/store/OptOutStore.h"
#include "gui/contacts/Frm_OptOut.h"
#include "gui/contacts/OptOutAddDialog.h"

#include <QSet>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Operator 1 holds Linker_OR. Three numbers are seeded a day apart from 1 May: 13912345678 by
// message with TD, 13600001111 by an operator, and 13911110000 by message with 退订.
struct OptOutFixture : ShellFixture
{
    // The fixed clock makes Clock::now() stable, so the stored time of an added number can be
    // compared exactly.
    FixedClock clock { QStringLiteral("2024-05-06T10:00:00") };
    std::unique_ptr<Frm_OptOut> window;

    OptOutFixture()
    {
        session.User_ID = 1;
        session.User_Name = QStringLiteral("王经理");
        session.rights[int(Right::Linker_OR)] = true;
        OptOutStore store(db);
        const QDateTime day(QDate(2024, 5, 1), QTime(9, 0));
        store.add(QStringLiteral("13912345678"), day, QStringLiteral("TD"), MessageCodes::ByMessage, QString());
        store.add(QStringLiteral("13600001111"), day.addDays(1), QString(), MessageCodes::ByOperator,
            QStringLiteral("李会计"));
        store.add(
            QStringLiteral("13911110000"), day.addDays(2), QStringLiteral("退订"), MessageCodes::ByMessage, QString());
    }

    // Kept apart from construction so a test can change rights before the window is built.
    void open()
    {
        window = std::make_unique<Frm_OptOut>(context);
        window->show();
    }
    template <typename T> T *child(const char *name) const { return window->findChild<T *>(QLatin1String(name)); }
    // Reads through the view's model, so it returns what the window shows after filtering, not
    // what is stored.
    QStringList column(int c) const
    {
        QStringList cells;
        const QAbstractItemModel *m = window->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            cells << m->data(m->index(r, c)).toString();
        return cells;
    }
    // Reads the table directly; the expectations in this file list numbers newest first.
    QStringList stored() const
    {
        QStringList numbers;
        for (const OptOutStore::Entry &e : OptOutStore(db).list())
            numbers << e.number;
        return numbers;
    }
    // Select | Rows adds whole rows without clearing rows selected earlier.
    void selectRows(const QList<int> &rows)
    {
        for (int r : rows)
            window->view()->selectionModel()->select(
                window->view()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Triggers make every INSERT and DELETE on SMS_OptOut abort with 'disk is full', so the test
    // can check that the database's own message reaches the prompt.
    void failWrites()
    {
        QSqlQuery q(db);
        for (const char *op : { "INSERT", "DELETE" })
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER no_%1 BEFORE %1 ON SMS_OptOut BEGIN"
                                          " SELECT RAISE(ABORT, 'disk is full'); END")
                               .arg(QLatin1String(op))));
    }
};

} // namespace

class TestOptOutWindow : public QObject
{
    Q_OBJECT

private slots:
    void listsNewestFirstAndSearches()
    {
        OptOutFixture f;
        f.open();
        // Newest first: 3 May, 2 May, 1 May.
        QCOMPARE(f.column(OptOutListModel::NumberColumn), QStringList({ "13911110000", "13600001111", "13912345678" }));
        QCOMPARE(f.column(OptOutListModel::SourceColumn),
            QStringList(
                { OptOutListModel::ByMessageText, OptOutListModel::ByOperatorText, OptOutListModel::ByMessageText }));
        QCOMPARE(f.column(OptOutListModel::InfoColumn), QStringList({ "退订", "李会计", "TD" }));
        QCOMPARE(f.column(OptOutListModel::TimeColumn).last(), QStringLiteral("2024-05-01 09:00:00"));
        QCOMPARE(f.child<QLabel>("Lbl_Count")->text(), QStringLiteral("共 3 个号码"));

        // Typed as people write numbers: full-width digits and separators still find them.
        QTest::keyClicks(f.child<QLineEdit>("Txt_Find"), QStringLiteral("139 1"));
        // The digits typed are 1391, which match 13911110000 and 13912345678 but not 13600001111.
        QCOMPARE(f.column(OptOutListModel::NumberColumn), QStringList({ "13911110000", "13912345678" }));
        f.child<QLineEdit>("Txt_Find")->setText(QStringLiteral("１３９-1"));
        QCOMPARE(f.column(OptOutListModel::NumberColumn), QStringList({ "13911110000", "13912345678" }));
        QCOMPARE(f.child<QLabel>("Lbl_Count")->text(), QStringLiteral("找到 2 个，共 3 个号码"));
        f.child<QLineEdit>("Txt_Find")->clear();
        QCOMPARE(f.window->model()->rowCount(), 3);
    }

    // stored holds the number expected first in the table after the add; icon is -1 when no prompt
    // is expected.
    void add_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored"); // the number now listed first; empty when nothing changed
        QTest::addColumn<int>("icon");
        using R = Frm_OptOut::AddResult;
        // +86 and the separators are removed, leaving 13700002222.
        QTest::newRow("written with country code") << "+86 137-0000-2222" << int(R::Added) << "13700002222" << -1;
        QTest::newRow("letters") << "139abc" << int(R::Invalid) << "" << int(Prompt::Icon::Warning);
        QTest::newRow("empty") << "  " << int(R::Invalid) << "" << int(Prompt::Icon::Warning);
        // 21 digits are refused; 20 digits pass only as a service number beginning 106, as the
        // next two rows show.
        QTest::newRow("21 digits") << QString(21, QLatin1Char('1')) << int(R::Invalid) << ""
                                   << int(Prompt::Icon::Warning);
        QTest::newRow("two digits") << "12" << int(R::Invalid) << "" << int(Prompt::Icon::Warning);
        QTest::newRow("20 digits, not 106")
            << QString(20, QLatin1Char('1')) << int(R::Invalid) << "" << int(Prompt::Icon::Warning);
        QTest::newRow("service number of 20 digits")
            << "10690123456789012345" << int(R::Added) << "10690123456789012345" << -1;
        // 8613600001111 reduces to the seeded 13600001111, so it is reported as already listed
        // with an information icon.
        QTest::newRow("listed already, other form")
            << "8613600001111" << int(R::AlreadyListed) << "" << int(Prompt::Icon::Information);
    }
    void add()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, stored);
        QFETCH(int, icon);
        OptOutFixture f;
        // Built before the add; wasListed is read first so the final check proves the filter
        // learned of the number from the add itself.
        OptOutFilter dispatcherList(f.db);
        f.open();
        const QStringList before = f.stored();
        const bool wasListed = dispatcherList.listed(stored);

        QCOMPARE(int(f.window->addNumber(typed, QStringLiteral("电话要求"))), result);
        // When nothing changed, the table, the prompt icon and the three rows are all checked.
        if (stored.isEmpty()) {
            QCOMPARE(f.stored(), before);
            QCOMPARE(int(f.prompt.lastIcon()), icon);
            QCOMPARE(f.window->model()->rowCount(), 3);
            return;
        }
        QVERIFY(f.prompt.shown.isEmpty());
        QVERIFY(!wasListed);
        const OptOutStore::Entry first = OptOutStore(f.db).list().first();
        QCOMPARE(first.number, stored);
        QCOMPARE(first.source, MessageCodes::ByOperator);
        QCOMPARE(first.userName, QStringLiteral("王经理"));
        QCOMPARE(first.time, Clock::now());
        QCOMPARE(f.column(OptOutListModel::NumberColumn).first(), stored);
        // The info column joins the operator's name and the reason with a full-width colon.
        QCOMPARE(f.column(OptOutListModel::InfoColumn).first(), QStringLiteral("王经理：电话要求"));
        // The dispatcher's copy of the list learns of it without waiting for its look at the table.
        QVERIFY(dispatcherList.listed(stored));
    }

    // The shared table of numbers: only valid numbers are listed, each once whatever its form.
    void tableNumbers()
    {
        OptOutFixture f;
        f.open();
        const QStringList before = f.stored();
        QSet<QString> listed(before.cbegin(), before.cend());
        // numberCases() is a shared table; an empty stored form marks input that must be refused.
        for (const NumberCase &c : numberCases()) {
            const Frm_OptOut::AddResult result = f.window->addNumber(c.text, QString());
            if (c.stored.isEmpty()) {
                QVERIFY2(result == Frm_OptOut::AddResult::Invalid, c.tag);
                continue;
            }
            // The expected result depends on whether the normalized form is already in the set,
            // which includes the seeded numbers.
            QVERIFY2(result
                    == (listed.contains(c.stored) ? Frm_OptOut::AddResult::AlreadyListed
                                                  : Frm_OptOut::AddResult::Added),
                c.tag);
            listed.insert(c.stored);
            // Looking up the raw text succeeds, so contains() normalizes what it is given.
            QVERIFY(OptOutStore(f.db).contains(c.text));
        }
        // One row per distinct normalized number.
        QCOMPARE(f.window->model()->rowCount(), int(listed.size()));
    }

    void addDialogFromKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier);
    }
    // Insert and Ctrl+N both open the add dialog.
    void addDialogFromKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        OptOutFixture f;
        f.open();
        QTest::keyClick(f.window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The QPointer becomes null if the dialog is deleted, so the later check accepts either a
        // deleted dialog or a hidden one.
        QPointer<OptOutAddDialog> dialog = f.window->findChild<OptOutAddDialog *>();
        QVERIFY(dialog && dialog->isVisible());

        // A refused number leaves the dialog open for correction.
        QTest::keyClicks(dialog->numberBox(), QStringLiteral("13912345678"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("VsN_OK")), Qt::LeftButton);
        QVERIFY(dialog && dialog->isVisible());
        // The number is already seeded, so the dialog stays open and reports it.
        QCOMPARE(f.prompt.lastText(), QStringLiteral("号码 13912345678 已在退订名单中。"));

        dialog->numberBox()->setText(QStringLiteral("13500003333"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("VsN_OK")), Qt::LeftButton);
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(f.stored().first(), QStringLiteral("13500003333"));
    }

    void removeAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Rows 0 and 2 are 13911110000 and 13912345678 in newest-first order; Delete asks once for
    // both, and yes leaves only 13600001111.
    void removeAsksFirst()
    {
        QFETCH(bool, yes);
        OptOutFixture f;
        OptOutFilter dispatcherList(f.db);
        QVERIFY(dispatcherList.listed(QStringLiteral("13912345678")));
        f.open();
        f.selectRows({ 0, 2 });
        f.prompt.answers = { yes };
        QTest::keyClick(f.window->view(), Qt::Key_Delete);
        QCOMPARE(
            f.prompt.lastText(), QStringLiteral("确定要将选中的 2 个号码移出退订名单吗？移出后将恢复向其发送短信。"));
        const QStringList expected
            = yes ? QStringList({ "13600001111" }) : QStringList({ "13911110000", "13600001111", "13912345678" });
        QCOMPARE(f.stored(), expected);
        QCOMPARE(f.column(OptOutListModel::NumberColumn), expected);
        // The filter built before the removal follows the removal too.
        QCOMPARE(dispatcherList.listed(QStringLiteral("13912345678")), !yes);
    }

    // Without Linker_OR the list still loads, but both buttons are disabled. Delete and Insert
    // each produce the refusal text, two in all. Even with yes as the default answer, nothing is
    // removed and no dialog opens.
    void withoutTheRightOnlyLooks()
    {
        OptOutFixture f;
        f.session.rights[int(Right::Linker_OR)] = false;
        f.open();
        QCOMPARE(f.window->model()->rowCount(), 3);
        QVERIFY(!f.child<QPushButton>("Cmd_Add")->isEnabled());
        QVERIFY(!f.child<QPushButton>("Cmd_Remove")->isEnabled());
        f.selectRows({ 0 });
        f.prompt.defaultAnswer = true;
        QTest::keyClick(f.window->view(), Qt::Key_Delete);
        QTest::keyClick(f.window.get(), Qt::Key_Insert);
        QVERIFY(!f.window->findChild<OptOutAddDialog *>());
        QCOMPARE(f.prompt.count(QString::fromUtf8(OperatorRights::RefusedText)), 2);
        QCOMPARE(f.stored().size(), 3);
    }

    // With writes aborted, adding returns Failed and removal shows an error, each carrying the
    // database's message, and the list keeps all three numbers.
    void databaseRefusalSaysWhyAndKeepsTheList()
    {
        OptOutFixture f;
        f.open();
        f.failWrites();
        QCOMPARE(f.window->addNumber(QStringLiteral("13500003333"), QString()), Frm_OptOut::AddResult::Failed);
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY2(f.prompt.lastText().contains(QStringLiteral("disk is full")), qPrintable(f.prompt.lastText()));

        f.selectRows({ 0, 1 });
        f.prompt.answers = { true };
        f.window->removeSelected();
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY(f.prompt.lastText().contains(QStringLiteral("disk is full")));
        QCOMPARE(f.column(OptOutListModel::NumberColumn), QStringList({ "13911110000", "13600001111", "13912345678" }));
    }
};

// QTEST_MAIN provides the application the windows and dialogs need.
QTEST_MAIN(TestOptOutWindow)
#include "tst_optoutwindow.moc"
