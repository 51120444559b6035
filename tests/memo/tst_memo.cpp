// The memo table, the editor's rules, the shown texts, the export and the on-screen reminders.
#include "FixedClock.h"
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/compose/XlsxSheetReader.h"
#include "core/memo/MemoFormat.h"
#include "core/memo/MemoLead.h"
#include "core/memo/MemoReminders.h"
#include "core/memo/MemoRules.h"
#include "core/memo/MemoTable.h"
#include "core/memo/MemoXlsxExport.h"

#include <QSignalSpy>
#include <QtTest>

using TestSql::scalar;

namespace {

// Parses the text with Qt::ISODate. The texts carry no offset, so each result is in local time,
// the same as every moment the tests pass as now.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Derives the stored duration from the two times with MemoRules::durationBetween, so a row
// inserted here carries the text the rules compute. For example, 10:00 to 13:00 gives "3.00".
Memo memoAt(const char *start, const char *end, const QString &subject = QStringLiteral("洽谈合同"))
{
    Memo m;
    m.subject = subject;
    m.subjectType = QStringLiteral("会面");
    m.start = at(start);
    m.end = at(end);
    m.duration = MemoRules::durationBetween(m.start, m.end);
    return m;
}

// Takes the memo by value and returns the changed copy. The eleven-digit number and the non-empty
// text make the notice complete, so only the lead decides whether it is refused, unless a test
// shortens the number afterwards.
Memo withNotice(Memo m, int lead)
{
    m.notice = true;
    m.noticeLead = lead;
    m.noticeNumber = QStringLiteral("13912345678");
    m.noticeText = QStringLiteral("开会");
    return m;
}

} // namespace

class TestMemo : public QObject
{
    Q_OBJECT

private:
    // init makes a new folder and database for each test function, and cleanup releases them, so
    // no rows carry over between tests.
    TestDataFolder *m_data = nullptr;
    QSqlDatabase m_db;

    // The lambda is needed because QVERIFY returns from the function it sits in, which must return
    // void. A failure is recorded and only the lambda is left, so the ID is still returned.
    qint64 add(const Memo &m)
    {
        const qint64 id = MemoTable(m_db).insert(m);
        [&] { QVERIFY(id > 0); }();
        return id;
    }
    // Keeps the order in which list returns the memos, so a comparison with a QStringList also
    // checks that order.
    QStringList subjects(const MemoTable::Filter &filter) const
    {
        QStringList out;
        for (const Memo &m : MemoTable(m_db).list(filter))
            out << m.subject;
        return out;
    }

private slots:
    void init()
    {
        m_data = new TestDataFolder;
        m_db = m_data->openDatabase();
    }
    void cleanup()
    {
        // Drops this copy of the connection handle before the folder closes the database, so no
        // handle outlives the connection.
        m_db = QSqlDatabase();
        m_data->closeDatabase();
        delete m_data;
    }

    void leadCodes()
    {
        // A lead code maps to minutes. Code 6 is 60 minutes, and code 27 is 40320 minutes, which
        // is 28 days of 1440 minutes.
        QCOMPARE(MemoLead::minutes(6), 60);
        QCOMPARE(MemoLead::minutes(27), 40320);
        QCOMPARE(MemoLead::text(20), QStringLiteral("3 天"));
        QCOMPARE(MemoLead::reminderText(false, 6), MemoLead::NoReminder);
        // codesShowing matches the given text against the shown texts, not the codes, and returns
        // the matching codes in ascending order.
        QCOMPARE(MemoLead::codesShowing(QStringLiteral("周")), QList<int>({ 24, 25, 26, 27 }));
        // "1 小时" and "11 小时", nothing else with a 1 and 小时.
        QCOMPARE(MemoLead::codesShowing(QStringLiteral("1 小时")), QList<int>({ 6, 16 }));
    }

    // A new memo lasts half an hour; a typed duration moves the end; a chosen end gives the
    // duration in hours with two decimals.
    void durations_data()
    {
        // An empty end in a row means endFor must return no value for the typed hours.
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("end");
        // Starting at 10:00, the default duration ends at 10:30, and "2" hours ends at 12:00.
        QTest::newRow("default half hour") << MemoRules::DefaultDuration << "2024-05-03T10:30:00";
        QTest::newRow("two hours") << "2"
                                   << "2024-05-03T12:00:00";
        // The surrounding spaces are accepted. 0.25 hours is 15 minutes, so the end is 10:15.
        QTest::newRow("a quarter") << " 0.25 "
                                   << "2024-05-03T10:15:00";
        // A unit after the number and an empty text both give no end.
        QTest::newRow("not a number") << "2h"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void durations()
    {
        QFETCH(QString, hours);
        QFETCH(QString, end);
        const QDateTime start = at("2024-05-03T10:00:00");
        const std::optional<QDateTime> computed = MemoRules::endFor(start, hours);
        // The presence of a value is checked first, and the moment is compared only when there is
        // one.
        QCOMPARE(computed.has_value(), !end.isEmpty());
        if (computed)
            QCOMPARE(*computed, QDateTime::fromString(end, Qt::ISODate));
    }
    void durationFromEnd()
    {
        const QDateTime start = at("2024-05-03T10:00:00");
        // 20 minutes is 0.333… hours, shown to two decimals as "0.33". Three hours is "3.00".
        QCOMPARE(MemoRules::durationBetween(start, at("2024-05-03T13:00:00")), QStringLiteral("3.00"));
        QCOMPARE(MemoRules::durationBetween(start, at("2024-05-03T10:20:00")), QStringLiteral("0.33"));
    }

    // The checks in their order, the lead refusals, and what an edit of a saved memo may keep.
    void checks_data()
    {
        QTest::addColumn<Memo>("memo");
        QTest::addColumn<bool>("saved"); // checked as an edit of itself as loaded
        QTest::addColumn<bool>("sent");
        // The expected MemoRules::Problem is held as an int and compared as an int in checks.
        QTest::addColumn<int>("problem");
        using P = MemoRules::Problem;
        // Now is 10:00.
        const Memo plain = memoAt("2024-05-03T10:30:00", "2024-05-03T11:00:00");
        Memo noSubject = plain;
        // A type of spaces only counts as missing, so the check looks at the type after trimming.
        noSubject.subjectType = QStringLiteral("  ");
        Memo noTime = plain;
        // An invalid end QDateTime gives NoTime, not EndBeforeStart.
        noTime.end = QDateTime();
        const Memo backwards = memoAt("2024-05-03T12:00:00", "2024-05-03T11:00:00");
        Memo shortNumber = withNotice(plain, 0);
        // Ten digits instead of eleven make the notice incomplete even though the lead is
        // acceptable.
        shortNumber.noticeNumber = QStringLiteral("1391234567");
        // Now is 2024-05-03 10:00, and code 20 is shown as "3 天". A start of 2024-05-06 10:00 puts
        // the notice exactly at now, which is refused. Starting one minute later puts it just
        // after now, which passes. So the notice moment must be strictly after now.
        const Memo threeDays = withNotice(memoAt("2024-05-06T10:00:00", "2024-05-06T11:00:00"), 20);
        const Memo threeDaysAndAMinute = withNotice(memoAt("2024-05-06T10:01:00", "2024-05-06T11:00:00"), 20);
        Memo reminder = plain;
        reminder.remind = true;
        reminder.remindLead = 6;
        // Both past memos start two days before now, so any lead puts their notice or reminder
        // moment in the past.
        const Memo pastNotice = withNotice(memoAt("2024-05-01T10:00:00", "2024-05-01T11:00:00"), 4);
        Memo pastReminder = memoAt("2024-05-01T10:00:00", "2024-05-01T11:00:00");
        pastReminder.remind = true;

        QTest::newRow("fine") << plain << false << false << int(P::None);
        QTest::newRow("no subject type") << noSubject << false << false << int(P::NoSubject);
        QTest::newRow("no end") << noTime << false << false << int(P::NoTime);
        QTest::newRow("end before start") << backwards << false << false << int(P::EndBeforeStart);
        QTest::newRow("notice number of 10 digits") << shortNumber << false << false << int(P::NoticeIncomplete);
        // A start at 10:30 with a 60-minute lead puts the notice at 09:30, before now.
        QTest::newRow("1 hour notice, start in 30 minutes")
            << withNotice(plain, 6) << false << false << int(P::NoticeTooLate);
        // A 30-minute lead on the 10:30 start lands exactly on now, which counts as too late.
        QTest::newRow("30 minute notice, start in 30 minutes: at the start")
            << withNotice(plain, 4) << false << false << int(P::NoticeTooLate);
        QTest::newRow("3 day notice, exactly 3 days ahead") << threeDays << false << false << int(P::NoticeTooLate);
        QTest::newRow("3 day notice, a minute more") << threeDaysAndAMinute << false << false << int(P::None);
        // A reminder lead is refused by the same rule as a notice lead, with its own Problem
        // value.
        QTest::newRow("1 hour reminder, start in 30 minutes") << reminder << false << false << int(P::ReminderTooLate);
        // An unchanged past memo whose notice went out passes. The same memo not marked as sent is
        // refused, and so is a new memo, which has no loaded version.
        QTest::newRow("past memo, notice sent, edited") << pastNotice << true << true << int(P::None);
        QTest::newRow("past memo, notice not sent") << pastNotice << true << false << int(P::NoticeTooLate);
        QTest::newRow("past memo with its reminder, edited") << pastReminder << true << false << int(P::None);
        QTest::newRow("new memo in the past with a notice") << pastNotice << false << false << int(P::NoticeTooLate);
    }
    void checks()
    {
        QFETCH(Memo, memo);
        QFETCH(bool, saved);
        QFETCH(bool, sent);
        QFETCH(int, problem);
        // loaded stays empty for a new memo. For a saved one it is an identical copy with
        // noticeSent from the row, so check sees an edit that changes nothing.
        std::optional<Memo> loaded;
        if (saved) {
            loaded = memo;
            loaded->noticeSent = sent;
        }
        QCOMPARE(int(MemoRules::check(memo, loaded, at("2024-05-03T10:00:00"))), problem);
    }
    void changedNoticeOfPastMemoIsChecked()
    {
        Memo loaded = withNotice(memoAt("2024-05-01T10:00:00", "2024-05-01T11:00:00"), 4);
        loaded.noticeSent = true;
        Memo edited = loaded;
        edited.noticeText = QStringLiteral("改期");
        // Even after the notice was sent, a changed notice text puts the past notice moment under
        // the lead rule again.
        QCOMPARE(MemoRules::check(edited, loaded, at("2024-05-03T10:00:00")), MemoRules::Problem::NoticeTooLate);
    }

    // Every field comes back as saved, a quote included; a memo without a contact keeps the row's
    // contact ID; saving clears Label.
    void saveAndReload()
    {
        // The subject holds a single quote and double quotes, so storing and reading it back must
        // keep both intact.
        Memo m
            = withNotice(memoAt("2024-05-03T10:00:00", "2024-05-03T13:00:00", QStringLiteral("O'Brien 的\"订单\"")), 7);
        m.linker = QStringLiteral("张三");
        m.linkerId = QStringLiteral("12");
        m.priority = QStringLiteral("高级");
        m.remind = true;
        m.remindLead = 3;
        m.details = QStringLiteral("带合同\n两份");
        const qint64 id = add(m);
        // add takes the memo by const reference, so the new ID is copied in here for later use by
        // edit.
        m.id = id;
        const std::optional<Memo> back = MemoTable(m_db).find(id);
        QVERIFY(back);
        QCOMPARE(back->subject, m.subject);
        QCOMPARE(back->linkerId, QStringLiteral("12"));
        QCOMPARE(back->start, m.start);
        QCOMPARE(back->duration, QStringLiteral("3.00"));
        QCOMPARE(back->remindLead, 3);
        QCOMPARE(back->noticeLead, 7);
        QCOMPARE(back->details, m.details);

        // Every row gets a non-zero Label, so the update can be seen to reset it to 0.
        scalar(m_db, "UPDATE BeiWang_Info SET Label=5");
        Memo edit = *back;
        // The contact ID is cleared while the name changes. The expected row keeps ID 12, so an
        // empty linkerId leaves the stored one in place.
        edit.linkerId.clear();
        edit.linker = QStringLiteral("李四");
        QVERIFY(MemoTable(m_db).update(edit));
        // The || concatenation reads three columns as one string with a single scalar query.
        QCOMPARE(scalar(m_db, "SELECT Linker || '|' || Linker_ID || '|' || Label FROM BeiWang_Info").toString(),
            QStringLiteral("李四|12|0"));

        Memo unticked = edit;
        unticked.notice = false;
        QVERIFY(MemoTable(m_db).update(unticked));
        // Unticking the notice stores the lead column as 0.
        QCOMPARE(scalar(m_db, "SELECT Inform_Time FROM BeiWang_Info").toInt(), 0);
    }

    // A memo whose time, notice number, lead or text changes gets its notice again; other edits
    // keep the sent mark.
    void sentMarkReset_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("reset");
        QTest::newRow("details") << "details" << false;
        QTest::newRow("subject") << "subject" << false;
        QTest::newRow("start") << "start" << true;
        QTest::newRow("number") << "number" << true;
        QTest::newRow("text") << "text" << true;
        QTest::newRow("lead") << "lead" << true;
    }
    void sentMarkReset()
    {
        QFETCH(QString, what);
        QFETCH(bool, reset);
        Memo m = withNotice(memoAt("2024-05-03T10:00:00", "2024-05-03T11:00:00"), 4);
        m.id = add(m);
        // Marks the notice of the only row as sent before the edit, so the test can see whether
        // update clears the mark.
        scalar(m_db, "UPDATE BeiWang_Info SET Snote_Label=1");
        if (what == u"details")
            m.details = QStringLiteral("新的");
        else if (what == u"subject")
            m.subject = QStringLiteral("出差");
        else if (what == u"start")
            m.start = m.start.addSecs(3600);
        else if (what == u"number")
            m.noticeNumber = QStringLiteral("13800138000");
        else if (what == u"text")
            m.noticeText = QStringLiteral("开会'改");
        else
            m.noticeLead = 6;
        QVERIFY(MemoTable(m_db).update(m));
        QCOMPARE(scalar(m_db, "SELECT Snote_Label FROM BeiWang_Info").toInt(), reset ? 0 : 1);
    }

    void views()
    {
        // "pending" started at 09:00, before now, but ends at 12:00, after now. It is listed as
        // pending and "past" is not, so a memo still running counts as pending.
        add(memoAt("2024-05-01T09:00:00", "2024-05-01T10:00:00", QStringLiteral("past")));
        add(memoAt("2024-05-03T09:00:00", "2024-05-03T12:00:00", QStringLiteral("pending")));
        const QDateTime now = at("2024-05-03T10:00:00");
        QCOMPARE(subjects(MemoTable::Filter::pending(now)), QStringList { QStringLiteral("pending") });
        QCOMPARE(subjects(MemoTable::Filter::past(now)), QStringList { QStringLiteral("past") });
        QCOMPARE(subjects(MemoTable::Filter::all()).size(), 2);
    }

    // Typed texts are found literally, in pending and past memos alike; reminder searches match
    // the text shown in the list, not the stored code.
    void search_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        using F = MemoTable::Field;
        // "会" appears in both 会面 and 开会. Memo b ended on 2024-05-01 while a runs until 2024-05-09,
        // so a search spans both pending and past memos.
        QTest::newRow("type containing 会, pending and past")
            << int(F::SubjectType) << "会" << QStringList { "a", "b" };
        QTest::newRow("a quote") << int(F::Subject) << "O'B" << QStringList { "c" };
        // % and _ are LIKE wildcards in SQL. Expecting only "100%" and only "a_b" shows that
        // search matches them as plain characters.
        QTest::newRow("percent is a character") << int(F::Subject) << "%" << QStringList { "d" };
        QTest::newRow("underscore is a character") << int(F::Subject) << "_" << QStringList { "e" };
        // a has code 6 and c has code 16. Their shown texts both contain "1 小时".
        QTest::newRow("reminder 1 小时 (code 6 and 16)") << int(F::Reminder) << "1 小时" << QStringList { "a", "c" };
        QTest::newRow("reminder digits are not codes") << int(F::Reminder) << "16" << QStringList {};
        // b, d and e were made with lead -1, so they have no reminder and show the text for none.
        QTest::newRow("reminder 没有提示") << int(F::Reminder) << "没有" << QStringList { "b", "d", "e" };
        // Only b lasts 09:00 to 12:00, stored as "3.00". The others end eight days later, and
        // their durations do not contain "3.0".
        QTest::newRow("duration") << int(F::Duration) << "3.0" << QStringList { "b" };
    }
    void search()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // The tag goes into details so a found memo can be identified. A lead below zero turns the
        // reminder off and stores 0 as its code. All memos start at 2024-05-01 09:00 and differ
        // only in their end.
        auto make = [&](const char *tag, const QString &subject, const char *type, int lead, const char *end) {
            Memo m = memoAt("2024-05-01T09:00:00", end, subject);
            m.subjectType = QString::fromUtf8(type);
            m.remind = lead >= 0;
            m.remindLead = qMax(lead, 0);
            m.details = QString::fromLatin1(tag);
            add(m);
        };
        make("a", QStringLiteral("会议"), "会面", 6, "2024-05-09T09:30:00");
        make("b", QStringLiteral("出差"), "开会", -1, "2024-05-01T12:00:00");
        make("c", QStringLiteral("O'Brien"), "电话", 16, "2024-05-09T09:30:00");
        make("d", QStringLiteral("100%"), "电话", -1, "2024-05-09T09:30:00");
        make("e", QStringLiteral("a_b"), "电话", -1, "2024-05-09T09:30:00");
        QStringList tags;
        // The expected tags are in insertion order, so the list order also takes part in the
        // comparison.
        for (const Memo &m : MemoTable(m_db).list(MemoTable::Filter::search(MemoTable::Field(field), text)))
            tags << m.details;
        QCOMPARE(tags, found);
    }

    // The sheet has the twelve captions and shows leads as texts; no notice leaves its lead empty.
    void exportWritesLabels()
    {
        // a has notice code 20 and reminder code 6. b has neither, so its lead cells must come out
        // empty.
        Memo a = withNotice(memoAt("2024-05-03T10:00:00", "2024-05-03T13:00:00"), 20);
        a.remind = true;
        a.remindLead = 6;
        const Memo b = memoAt("2024-05-04T10:00:00", "2024-05-04T10:30:00", QStringLiteral("出差"));
        const QString file = m_data->filePath(QStringLiteral("memos.xlsx"));
        MemoXlsxExport out;
        QCOMPARE(out.write(file, { a, b }), MemoXlsxExport::Outcome::Written);
        XlsxSheetReader reader;
        QVERIFY2(reader.read(file), qPrintable(reader.error()));
        const QVector<QStringList> rows = reader.rows();
        // The sheet holds one caption row followed by one row per exported memo.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), MemoFormat::sheetCaptions());
        // In the sheet, column 4 holds the start as yyyy-MM-dd HH:mm:ss, column 6 the duration
        // with the 小时 suffix, columns 7 and 9 the reminder and notice lead texts, and column 10
        // the number.
        QCOMPARE(rows.at(1).at(4), QStringLiteral("2024-05-03 10:00:00"));
        QCOMPARE(rows.at(1).at(6), QStringLiteral("3.00小时"));
        QCOMPARE(rows.at(1).at(7), QStringLiteral("1 小时"));
        QCOMPARE(rows.at(1).at(9), QStringLiteral("3 天"));
        QCOMPARE(rows.at(1).at(10), QStringLiteral("13912345678"));
        // value() gives an empty QString beyond the row's end, so these checks pass whether the
        // cells are empty or absent.
        QCOMPARE(rows.at(2).value(7), QString());
        QCOMPARE(rows.at(2).value(9), QString());
    }

    void printGrid()
    {
        Memo a = memoAt("2024-05-03T10:00:00", "2024-05-03T13:00:00");
        a.remind = true;
        a.remindLead = 6;
        const PrintGrid grid = MemoFormat::printGrid({ a, memoAt("2024-05-04T10:00:00", "2024-05-04T10:30:00") });
        // The print grid has a caption row plus one row per memo.
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.text(0, 9), QStringLiteral("备忘信息"));
        // The print grid shows the start with a two-digit year, unlike the sheet.
        QCOMPARE(grid.text(1, 4), QStringLiteral("24-05-03 10:00:00"));
        QCOMPARE(grid.text(1, 7), QStringLiteral("1 小时"));
        // Column 8 shows whether a reminder is set, with different texts for the two cases.
        QCOMPARE(grid.text(1, 8), QStringLiteral("有提示"));
        QCOMPARE(grid.text(2, 8), QStringLiteral("无提示"));
        QCOMPARE(grid.columnWidth(9), 4240);
    }

    // A reminder is announced once, on the first tick at or after start minus its lead; moments
    // before the first tick are not announced.
    void reminders()
    {
        Memo soon = memoAt("2024-05-03T11:00:00", "2024-05-03T12:00:00", QStringLiteral("soon"));
        soon.remind = true;
        soon.remindLead = 6; // 10:00
        add(soon);
        Memo missed = memoAt("2024-05-03T10:00:00", "2024-05-03T12:00:00", QStringLiteral("missed"));
        missed.remind = true;
        // The missed memo fell due at 09:30, before the first tick at 09:59:58. The assertions
        // below show it is never announced.
        missed.remindLead = 4; // 09:30, before the program ran
        add(missed);
        // none has no reminder, so it must never be announced.
        Memo none = memoAt("2024-05-03T10:00:00", "2024-05-03T12:00:00", QStringLiteral("none"));
        add(none);

        MemoReminders reminders(m_db);
        // The spy records each reminderDue emission together with its Memo argument.
        QSignalSpy spy(&reminders, &MemoReminders::reminderDue);
        // Neither tick reaches 10:00, when soon falls due, so nothing is announced.
        reminders.tick(at("2024-05-03T09:59:58"));
        reminders.tick(at("2024-05-03T09:59:59"));
        QCOMPARE(spy.count(), 0);
        // A tick exactly at the due moment announces the reminder, since due means at or after.
        reminders.tick(at("2024-05-03T10:00:00"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Memo>().subject, QStringLiteral("soon"));
        // Later ticks, even half an hour on, do not repeat an announced reminder.
        reminders.tick(at("2024-05-03T10:00:01"));
        reminders.tick(at("2024-05-03T10:30:00"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(MemoReminders::message(soon).contains(QStringLiteral("soon")));
    }

    // With the mark file, a reminder that fell due while the program was closed is announced at
    // the first tick of the next run, once; one that fell due before the program ever ran with
    // the file is not, and neither is one already announced.
    void remindersMissedWhileClosed()
    {
        // Each run builds a new MemoReminders that shares only the database and this file with the
        // others. Anything a run knows about earlier runs therefore comes from the file.
        const QString markFile = m_data->filePath(MemoReminders::MarkFileName);
        const auto remindAt = [this](const char *start, const QString &subject) {
            Memo m = memoAt(start, "2024-05-03T18:00:00", subject);
            m.remind = true;
            m.remindLead = 0; // at the start
            add(m);
        };
        remindAt("2024-05-03T08:00:00", QStringLiteral("before the first run"));
        remindAt("2024-05-03T09:30:00", QStringLiteral("while running"));
        remindAt("2024-05-03T10:00:00", QStringLiteral("while closed"));
        // A reminderDue emission is collected by the lambda, which must stay alive until the ticks
        // finish. Both it and reminders live only for the call.
        const auto run = [&](const QList<QDateTime> &ticks) {
            MemoReminders reminders(m_db);
            reminders.setMarkFile(markFile);
            QStringList announced;
            connect(&reminders, &MemoReminders::reminderDue, this,
                [&announced](const Memo &memo) { announced << memo.subject; });
            for (const QDateTime &moment : ticks)
                reminders.tick(moment);
            return announced;
        };
        // The first run begins at 09:00, after the 08:00 due moment, so that reminder is skipped.
        // The 09:30 one is announced on its tick.
        QCOMPARE(run({ at("2024-05-03T09:00:00"), at("2024-05-03T09:30:00"), at("2024-05-03T09:40:00") }),
            QStringList { QStringLiteral("while running") });
        // The second run begins at 11:00. The 10:00 due moment falls after the previous run's last
        // tick at 09:40, so it is announced at 11:00 and not again at 11:00:01.
        QCOMPARE(run({ at("2024-05-03T11:00:00"), at("2024-05-03T11:00:01") }),
            QStringList { QStringLiteral("while closed") });
        // By 12:00 each of the three reminders has been announced or skipped, so a third run
        // announces nothing.
        QCOMPARE(run({ at("2024-05-03T12:00:00") }), QStringList());
    }

    // A notice text built from the start follows the start when the memo is saved with another
    // one; a text written by hand stays as written.
    void noticeTextFollowsTheStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("linker");
        QTest::addColumn<QString>("saved");
        // A built text is the start, then 与, then the contact, then the type. Moving the start
        // from 17:41:24 to 17:43:00 rebuilds it.
        QTest::newRow("built") << "2026-12-13 17:41:24与回访提醒"
                               << ""
                               << "2026-12-13 17:43:00与回访提醒";
        // A contact chosen in the same edit is also placed into the rebuilt text.
        QTest::newRow("built, contact chosen in the same edit") << "2026-12-13 17:41:24与回访提醒"
                                                                << "张三"
                                                                << "2026-12-13 17:43:00与张三回访提醒";
        QTest::newRow("written by hand") << "明天回访，带合同"
                                         << ""
                                         << "明天回访，带合同";
        // Anything added after the built form makes the text count as written by hand, so it keeps
        // the old time.
        QTest::newRow("built, then added to by hand") << "2026-12-13 17:41:24与回访提醒，带合同"
                                                      << ""
                                                      << "2026-12-13 17:41:24与回访提醒，带合同";
    }
    void noticeTextFollowsTheStart()
    {
        QFETCH(QString, text);
        QFETCH(QString, linker);
        QFETCH(QString, saved);
        Memo m = withNotice(memoAt("2026-12-13T17:41:24", "2026-12-13T18:00:00"), 0);
        m.subjectType = QStringLiteral("回访提醒");
        m.noticeText = text;
        m.id = add(m);
        // The first save stores the text exactly as given, so only the update can change it.
        QCOMPARE(MemoTable(m_db).find(m.id)->noticeText, text);
        m.start = at("2026-12-13T17:43:00");
        m.linker = linker;
        QVERIFY(MemoTable(m_db).update(m));
        QCOMPARE(MemoTable(m_db).find(m.id)->noticeText, saved);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and none of these checks need
// widgets.
QTEST_GUILESS_MAIN(TestMemo)
#include "tst_memo.moc"
