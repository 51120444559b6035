// The editor's logic without its window: recipients and their counters, the length counters, the
// stored content, the files of recipients, and saving against a real database.
#include "NumberCaseFiles.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/base/Gbk.h"
#include "core/compose/EditorDraft.h"
#include "core/compose/InboxExport.h"
#include "core/compose/LengthCounter.h"
#include "core/compose/MessageContent.h"
#include "core/compose/RecipientFiles.h"
#include "core/compose/XlsxSheetReader.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

using Row = RecipientList::Row;

namespace {

// Builds a recipient row with only number, state and name set; every other field of Row keeps its
// default, so tests that need a send time, personal text or id set them afterwards.
Row row(const QString &number, int state = RecipientList::Waiting, const QString &name = QString())
{
    Row r;
    r.number = number;
    r.state = state;
    r.name = name;
    return r;
}

// Reads one value through TestSql::scalar and turns an invalid result into -1. No count, id or
// code asserted in these tests is -1, so a query that fails or finds no row fails its comparison
// instead of passing as a zero.
qint64 scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    const QVariant v = TestSql::scalar(db, sql, values);
    return v.isValid() ? v.toLongLong() : -1;
}

} // namespace

// Qt Test case for the editor's non-GUI parts; each slot ending in _data fills the table that
// QTest feeds row by row into the slot of the same name without the suffix.
class TestCompose : public QObject
{
    Q_OBJECT

private slots:
    void recipientCounters();
    void typedDuplicateRefusedImportedKept();
    void repeatsDropped();
    void numbersTakenByOneRule();
    void filesTakenByOneRule();
    void lengthCounter_data();
    void lengthCounter();
    void contentRoundTrip_data();
    void contentRoundTrip();
    void contentProblems_data();
    void contentProblems();
    void schemePrefix();
    void textImport_data();
    void textImport();
    void xlsxRoundTrip();
    void cancelledFilesLeaveNothing();
    void xlsxNumericCellsAndOtherLayouts();
    void xlsxRefusesOtherFiles_data();
    void xlsxRefusesOtherFiles();
    void saveNewThenSendNow();
    void saveExistingEditsRemovesAndRecounts();
    void saveRefusedWhenMessageMoved();
    void failedSaveLeavesOldMessage();
    void scheduledSaveIsUrgent();
    void inboxExport();
};

void TestCompose::recipientCounters()
{
    RecipientList list;
    // Five rows, one per state, plus the state value 88. The asserted totals show Invalid counted
    // with Failed (failed = 2) and 88 counted with Waiting (waiting = 2).
    list.append(
        { row("13900000001"), row("13900000002", RecipientList::Sent), row("13900000003", RecipientList::Failed),
            row("13900000004", RecipientList::Invalid), row("13900000005", 88) });
    RecipientList::Counters c = list.counters();
    QCOMPARE(c.waiting, 2);
    QCOMPARE(c.sent, 1);
    QCOMPARE(c.failed, 2);
    // Row 1 is already Sent, so only row 0 moves: waiting drops from 2 to 1 and sent rises from 1
    // to 2.
    list.setState({ 0, 1 }, RecipientList::Sent);
    c = list.counters();
    QCOMPARE(c.waiting, 1);
    QCOMPARE(c.sent, 2);
    // Indexes 2 and 0 go, leaving the Sent, Invalid and 88 rows, so the old second row becomes row
    // 0.
    list.remove({ 2, 0, 2 }); // duplicates and any order
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.at(0).number, QStringLiteral("13900000002"));
    // total() includes the Invalid row, so it equals the row count of 3.
    QCOMPARE(list.counters().total(), 3);
    QVERIFY(!list.contains("13900000001"));
    // Replacing the number drops the old one from the lookup that contains() uses, as the next two
    // checks show.
    list.update(0, " 李四 ", "13900000009", "");
    QVERIFY(list.contains("13900000009"));
    QVERIFY(!list.contains("13900000002"));
}

void TestCompose::typedDuplicateRefusedImportedKept()
{
    RecipientList list;
    // The number is trimmed before it is stored, and the name is kept with it.
    QCOMPARE(list.addTyped(" 13912345678 ", "张三"), RecipientList::AddResult::Added);
    QCOMPARE(list.addTyped("13912345678", QString()), RecipientList::AddResult::Duplicate);
    // A country prefix, spaces and dashes are stripped before the duplicate test, so this matches
    // the stored 13912345678.
    QCOMPARE(list.addTyped("+86 139-1234-5678", QString()), RecipientList::AddResult::Duplicate);
    QCOMPARE(list.addTyped("   ", QString()), RecipientList::AddResult::Empty);
    // A bulk append of the same number with the bare 86 prefix adds nothing and raises no error;
    // the return value counts only rows actually added, and the first row's name stays.
    QCOMPARE(list.append({ row("8613912345678") }), 0);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.at(0).name, QStringLiteral("张三"));
}

void TestCompose::repeatsDropped()
{
    RecipientList list;
    QList<Row> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append(row(QStringLiteral("1390000%1").arg(i % 400, 4, 10, QLatin1Char('0'))));
    QCOMPARE(list.append(rows), 400);
    // Repeats are judged against the rows already in the list as well as within the batch, so the
    // second append adds 0.
    QCOMPARE(list.append(rows), 0);
    list.remove({ 0 });
    // Removing row 0 (13900000000) frees that number, so exactly one row of the batch comes back.
    QCOMPARE(list.append(rows), 1);
}

// Every way into the list (typed one by one, or handed over in bulk by the address book, a
// directory or the generator) keeps the table's numbers in their stored form, makes invalid ones
// "号码无效" and keeps each number once.
void TestCompose::numbersTakenByOneRule()
{
    RecipientList typed;
    RecipientList handed;
    // Each text is handed over twice; append still returns one row per distinct case, so
    // duplicates inside a single batch are dropped too.
    QCOMPARE(handed.append(RecipientList::rowsOf(numberCaseTexts() + numberCaseTexts())), distinctNumberCases());
    for (const NumberCase &c : numberCases()) {
        const RecipientList::AddResult result = typed.addTyped(c.text, QString());
        // An invalid number has no stored form, so the list keeps the trimmed text as written.
        const QString kept = c.stored.isEmpty() ? c.text.trimmed() : c.stored;
        // Read before the next check: when the add is refused the list does not grow, and the loop
        // skips on without using this index.
        const int at = int(typed.count()) - 1;
        if (result == RecipientList::AddResult::Duplicate) {
            QVERIFY2(!c.stored.isEmpty(), c.tag); // only the table's repeated numbers
            continue;
        }
        QCOMPARE(result, RecipientList::AddResult::Added);
        QCOMPARE(typed.at(at).number, kept);
        QCOMPARE(typed.at(at).state, c.stored.isEmpty() ? int(RecipientList::Invalid) : int(RecipientList::Waiting));
        QCOMPARE(typed.data(typed.index(at, RecipientList::Status)).toString(),
            c.stored.isEmpty() ? QStringLiteral("号码无效") : QStringLiteral("未发送"));
    }
    QCOMPARE(typed.count(), distinctNumberCases());
    for (int i = 0; i < typed.count(); ++i) {
        // Both paths must give the same rows in the same order, so the typed list and the bulk
        // list can be compared index by index.
        QCOMPARE(handed.at(i).number, typed.at(i).number);
        QCOMPARE(handed.at(i).state, typed.at(i).state);
    }
    // Invalid numbers are counted as failed, never as waiting.
    qint64 invalid = 0;
    // This sums over every case, duplicates included. That matches the list only because a
    // Duplicate result is allowed solely for cases with a stored form, as checked in the loop
    // above.
    for (const NumberCase &c : numberCases())
        invalid += c.stored.isEmpty();
    QCOMPARE(typed.counters().failed, invalid);
    QCOMPARE(typed.counters().waiting, distinctNumberCases() - invalid);

    // A corrected number waits again; a number changed into a repeat is refused.
    const int bad = int(typed.count()) - 1;
    QCOMPARE(typed.at(bad).state, int(RecipientList::Invalid));
    typed.update(bad, QString(), QStringLiteral("(0731) 2234 5678"), QString());
    // Brackets and spaces are removed, and the corrected number now has a stored form, so its
    // state returns to Waiting.
    QCOMPARE(typed.at(bad).number, QStringLiteral("073122345678"));
    QCOMPARE(typed.at(bad).state, int(RecipientList::Waiting));
    // change() returns the same AddResult as addTyped; Duplicate here relies on the table already
    // holding 13800138000 in some written form.
    QCOMPARE(typed.change(bad, QString(), QStringLiteral("+86 13800138000"), RecipientList::Waiting, QString()),
        RecipientList::AddResult::Duplicate);
}

// The same table through a .txt and an .xlsx file of recipients, each number written twice: the
// import counts what it dropped and what is invalid, as its message says.
void TestCompose::filesTakenByOneRule()
{
    QTemporaryDir dir;
    const NumberCaseFiles files = writeNumberCaseFiles(dir.path());
    QCOMPARE(files.error, QString());
    const QString &txt = files.txt;
    const QString &xlsx = files.xlsx;

    for (const bool isXlsx : { false, true }) {
        // Both readers give the same Import shape (rows, skipped, error), so one loop body covers
        // both formats.
        const RecipientFiles::Import read = isXlsx ? RecipientFiles::readXlsx(xlsx) : RecipientFiles::readText(txt);
        QCOMPARE(read.error, QString());
        RecipientList list;
        // Appending is split in two. prepareAppend works out which rows to keep and the repeated
        // and invalid counts without touching the list, and takePrepared then commits the prepared
        // result.
        RecipientList::Prepared prepared = list.prepareAppend(read.rows);
        const int repeated = prepared.repeated;
        const int invalid = prepared.invalid;
        const int added = list.takePrepared(std::move(prepared));
        // takePrepared returns how many rows it added; the list starts empty, so that equals the
        // final count.
        QCOMPARE(added, list.count());
        // A text line with letters is no number line of a text file (a heading, a note): skipped
        // and counted; in the workbook's number column it is an invalid number.
        int lines = 0;
        int invalidLines = 0;
        QSet<QString> kept;
        for (const NumberCase &c : numberCases()) {
            // Only the text import filters lines with writtenAsNumber; in the workbook every case
            // reaches the list, valid or not.
            if (!isXlsx && !PhoneNumber::writtenAsNumber(c.text.trimmed()))
                continue;
            ++lines;
            invalidLines += c.stored.isEmpty();
            kept.insert(c.stored.isEmpty() ? c.text.trimmed() : c.stored);
        }
        // Each number line is written twice, so each text case rejected as a non-number line costs
        // two skipped lines. The workbook skips nothing.
        QCOMPARE(read.skipped, isXlsx ? 0 : 2 * (int(numberCases().size()) - lines));
        QCOMPARE(list.count(), kept.size());
        // Invalid is counted once per case, while the second copy of every line, invalid or not,
        // lands in repeated: 2 × lines minus the distinct numbers kept.
        QCOMPARE(invalid, invalidLines);
        QCOMPARE(repeated, 2 * lines - int(kept.size()));
        for (const Row &r : list.rows()) {
            QVERIFY2(kept.contains(r.number), qPrintable(r.number));
            // The state of each kept row follows only from whether PhoneNumber::stored finds a
            // stored form for its number.
            QCOMPARE(r.state,
                PhoneNumber::stored(r.number).isEmpty() ? int(RecipientList::Invalid) : int(RecipientList::Waiting));
        }
    }
}

void TestCompose::lengthCounter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("wap");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("joinedShown"); // long texts sent as one message; empty: the same
    QTest::newRow("empty") << QString() << QString() << false << QStringLiteral("字符数：0") << QString();
    // Seventy characters fit one message even when they are all Chinese; the plain counter splits
    // into parts of 70, so 71 gives 2 parts and 141 gives 3.
    QTest::newRow("70") << QString(70, u'好') << QString() << false << QStringLiteral("字符数：70") << QString();
    QTest::newRow("71") << QString(71, u'a') << QString() << false << QStringLiteral("字符数：71 （分 2 条发送）")
                        << QString();
    QTest::newRow("140") << QString(140, u'a') << QString() << false << QStringLiteral("字符数：140 （分 2 条发送）")
                         << QStringLiteral("字符数：140 （分 3 条发送）");
    QTest::newRow("134") << QString(134, u'a') << QString() << false << QStringLiteral("字符数：134 （分 2 条发送）")
                         << QStringLiteral("字符数：134 （分 2 条发送）");
    QTest::newRow("135") << QString(135, u'a') << QString() << false << QStringLiteral("字符数：135 （分 2 条发送）")
                         << QStringLiteral("字符数：135 （分 3 条发送）");
    QTest::newRow("141") << QString(141, u'a') << QString() << false << QStringLiteral("字符数：141 （分 3 条发送）")
                         << QString();
    QTest::newRow("surrogate pair is one")
        << QStringLiteral("😀") << QString() << false << QStringLiteral("字符数：1") << QString();
    // A WAP message is measured in bytes, URL included, rather than in characters.
    QTest::newRow("wap 41") << QStringLiteral("新闻") << QStringLiteral("wap.abc.com") << true
                            << QStringLiteral("字节数：41") << QString();
    // 104 single-byte characters count as 128 bytes, so the counter adds 24 bytes besides the
    // text; one more character passes 128 and splits into two parts.
    QTest::newRow("wap 128") << QString(104, u'a') << QString() << true << QStringLiteral("字节数：128") << QString();
    QTest::newRow("wap 129") << QString(105, u'a') << QString() << true << QStringLiteral("字节数：129 （分 2 条发送）")
                             << QString();
}

void TestCompose::lengthCounter()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(bool, wap);
    QFETCH(QString, shown);
    QFETCH(QString, joinedShown);
    // The WAP rows only compare the WAP counter. The plain counter, called without and with the
    // joined flag, runs only for non-WAP rows.
    QCOMPARE(wap ? LengthCounter::wapCounter(url, text) : LengthCounter::textCounter(text), shown);
    if (!wap)
        QCOMPARE(LengthCounter::textCounter(text, true), joinedShown.isEmpty() ? shown : joinedShown);
}

void TestCompose::contentRoundTrip_data()
{
    QTest::addColumn<bool>("wap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("ordinary") << false << QStringLiteral("你好 #N#，ж 今晚 8 点") << QString();
    // Both WAP rows put characters in the title that the stored form must carry through unchanged;
    // § is allowed in a WAP title although contentProblems refuses it in plain text and in a URL.
    QTest::newRow("title with ideographic space") << true << QStringLiteral("新闻　快讯") << QStringLiteral("wap.x.cn");
    QTest::newRow("title with section mark") << true << QStringLiteral("甲§乙") << QStringLiteral("wap.x.cn/a?b=1");
}

void TestCompose::contentRoundTrip()
{
    QFETCH(bool, wap);
    QFETCH(QString, text);
    QFETCH(QString, url);
    const MessageContent c { wap, text, url };
    // stored() and fromStored() must be inverse: all three fields come back equal, including the
    // WAP flag.
    const MessageContent back = MessageContent::fromStored(c.stored());
    QCOMPARE(back.wap, wap);
    QCOMPARE(back.text, text);
    QCOMPARE(back.url, url);
}

void TestCompose::contentProblems_data()
{
    QTest::addColumn<bool>("wap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("problem");
    QTest::newRow("fine") << false << QStringLiteral("明天见") << QString() << QString();
    // Whitespace-only text counts as empty.
    QTest::newRow("blank") << false << QStringLiteral("  ") << QString() << QStringLiteral("发送的短信息不可为空！");
    QTest::newRow("section mark in text")
        << false << QStringLiteral("a§b") << QString() << QStringLiteral("短信息中不能含有“§”符号。");
    // The three bracketed openings are refused only at the start of plain text; each gets its own
    // message naming the opening.
    QTest::newRow("[WAP] opening") << false << QStringLiteral("[WAP]abc") << QString()
                                   << QStringLiteral("短信息不能以“[WAP]”开头。");
    QTest::newRow("[BOO] opening") << false << QStringLiteral("[BOO]abc") << QString()
                                   << QStringLiteral("短信息不能以“[BOO]”开头。");
    QTest::newRow("[HOM] opening") << false << QStringLiteral("[HOM]abc") << QString()
                                   << QStringLiteral("短信息不能以“[HOM]”开头。");
    QTest::newRow("wap blank url") << true << QStringLiteral("主题") << QString()
                                   << QStringLiteral("“WAP PUSH”短信息主题 或 WAP 网址 不可为空！");
    QTest::newRow("wap section in url") << true << QStringLiteral("主题") << QStringLiteral("a§b")
                                        << QStringLiteral("WAP 网址中不能含有“§”符号。");
}

void TestCompose::contentProblems()
{
    QFETCH(bool, wap);
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(QString, problem);
    // problem() returns an empty string when the content is acceptable, otherwise the first
    // message the user should see.
    QCOMPARE((MessageContent { wap, text, url }.problem()), problem);
}

void TestCompose::schemePrefix()
{
    QString url = QStringLiteral("HTTP://wap.x.cn");
    // The scheme test ignores letter case, and the string is cut in place, leaving only the host
    // and path.
    QVERIFY(MessageContent::cutSchemePrefix(url));
    QCOMPARE(url, QStringLiteral("wap.x.cn"));
    url = QStringLiteral("http://");
    QVERIFY(!MessageContent::cutSchemePrefix(url)); // exactly 7 characters are not checked
    url = QStringLiteral("wap.x.cn");
    // Without a scheme the URL is left as it is, and false says nothing was cut.
    QVERIFY(!MessageContent::cutSchemePrefix(url));
}

void TestCompose::textImport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("skipped");
    // CRLF and LF endings, surrounding spaces and a blank line: blank lines are neither returned
    // nor counted as skipped.
    const QByteArray lines = "13900000001\r\n 13900000002 \n\n+8613900000003\n";
    QTest::newRow("utf-8") << lines << QStringList { "13900000001", "13900000002", "+8613900000003" } << 0;
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + lines
                               << QStringList { "13900000001", "13900000002", "+8613900000003" } << 0;
    // A GBK file decodes correctly. A name line and a labelled short number are counted as
    // skipped, and the repeated number is returned twice because parseText does not remove
    // repeats.
    QTest::newRow("gbk with junk") << Gbk::encode(QStringLiteral("张三\n13900000001\n号码：1390\n13900000001\n"))
                                   << QStringList { "13900000001", "13900000001" } << 2;
    // A spaced number is returned as written; turning it into the stored form is left to
    // RecipientList.
    QTest::newRow("utf-8 junk") << QStringLiteral("名单\n139 0000 0001\n13900000002").toUtf8()
                                << QStringList { "139 0000 0001", "13900000002" } << 1;
    // Unreadable bytes give no rows and count as one skipped line rather than an error.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01garbage", 11) << QStringList() << 1;
}

void TestCompose::textImport()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, numbers);
    QFETCH(int, skipped);
    const RecipientFiles::Import result = RecipientFiles::parseText(bytes);
    QStringList got;
    for (const Row &r : result.rows) {
        got << r.number;
        // Every parsed row starts as Waiting, whatever the file says.
        QCOMPARE(r.state, int(RecipientList::Waiting));
    }
    QCOMPARE(got, numbers);
    QCOMPARE(result.skipped, skipped);
}

void TestCompose::xlsxRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("list.xlsx");
    QList<Row> rows;
    for (int i = 0; i < 1000; ++i) {
        // The state cycles through Waiting and the next two state values, and the leading 0 makes
        // each number a string a numeric cell could not hold.
        Row r = row(QStringLiteral("0%1").arg(13900000000LL + i), RecipientList::Waiting + i % 3,
            i % 2 ? QStringLiteral("王小%1").arg(i) : QString());
        r.personal = i == 5 ? QStringLiteral("您的余额：¥12") : QString();
        // Only non-waiting rows carry a send time, so an empty time must also survive the round
        // trip.
        r.sendTime = r.state == RecipientList::Waiting ? QString() : QStringLiteral("2026-01-02 03:04:05");
        rows.append(r);
    }
    QCOMPARE(RecipientFiles::writeXlsx(file, QStringLiteral("通知：明天开会"), rows), QString());
    const RecipientFiles::Import back = RecipientFiles::readXlsx(file);
    QCOMPARE(back.error, QString());
    QCOMPARE(back.rows.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(back.rows[i].number, rows[i].number); // leading zero kept: stored as text
        QCOMPARE(back.rows[i].name, rows[i].name);
        QCOMPARE(back.rows[i].state, rows[i].state);
        QCOMPARE(back.rows[i].sendTime, rows[i].sendTime);
        QCOMPARE(back.rows[i].personal, rows[i].personal);
    }
    XlsxSheetReader reader;
    QVERIFY(reader.read(file));
    // Read with the raw sheet reader, the title written beside the rows sits in the second row's
    // first cell, ahead of the recipient data.
    QCOMPARE(reader.rows().value(1).value(0), QStringLiteral("通知：明天开会"));
}

// A cancelled read returns no rows; a cancelled or failed write leaves no file and never destroys
// the file that was there before.
void TestCompose::cancelledFilesLeaveNothing()
{
    QTemporaryDir dir;
    const QList<Row> rows = { row(QStringLiteral("13900000001")), row(QStringLiteral("13900000002")) };
    const QString text = dir.filePath("list.txt");
    const QString xlsx = dir.filePath("list.xlsx");
    QCOMPARE(RecipientFiles::writeText(text, QStringLiteral("a"), rows), QString());
    QCOMPARE(RecipientFiles::writeXlsx(xlsx, QStringLiteral("a"), rows), QString());
    QFile textFile(text);
    QVERIFY(textFile.open(QIODevice::ReadOnly));
    const QByteArray before = textFile.readAll();
    textFile.close();

    // The flag is raised before any call, so every read and write below sees it at once.
    CancelFlag cancel;
    cancel.cancel();
    const RecipientFiles::Import readText = RecipientFiles::readText(text, &cancel);
    QVERIFY(readText.cancelled);
    QVERIFY(readText.rows.isEmpty());
    const RecipientFiles::Import readXlsx = RecipientFiles::readXlsx(xlsx, &cancel);
    QVERIFY(readXlsx.cancelled);
    QVERIFY(readXlsx.rows.isEmpty());

    // A cancelled write returns CancelFlag::CancelledText as its error string and leaves the
    // previous file's bytes unchanged.
    QCOMPARE(RecipientFiles::writeText(text, QStringLiteral("b"), rows, &cancel), CancelFlag::CancelledText);
    QVERIFY(textFile.open(QIODevice::ReadOnly));
    QCOMPARE(textFile.readAll(), before);
    textFile.close();
    QCOMPARE(RecipientFiles::writeXlsx(xlsx, QStringLiteral("b"), rows, &cancel), CancelFlag::CancelledText);
    // The earlier workbook is still complete after the cancelled write.
    QCOMPARE(RecipientFiles::readXlsx(xlsx).rows.size(), rows.size());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left behind
    // Written again to the end, it replaces the older workbook.
    QCOMPARE(RecipientFiles::writeXlsx(xlsx, QStringLiteral("d"), rows.mid(1)), QString());
    QCOMPARE(RecipientFiles::readXlsx(xlsx).rows.size(), 1);

    // A workbook that cannot be written (its folder is gone) reports it and leaves nothing.
    const QString gone = dir.filePath("gone/list.xlsx");
    QVERIFY(!RecipientFiles::writeXlsx(gone, QStringLiteral("c"), rows).isEmpty());
    QVERIFY(!QFile::exists(gone));
}

void TestCompose::xlsxNumericCellsAndOtherLayouts()
{
    // A sheet someone made: heading row, numbers as numeric cells, data until column B is empty.
    QCOMPARE(XlsxSheetReader::numberText("1.3912345678E10"), QStringLiteral("13912345678"));
    QCOMPARE(XlsxSheetReader::numberText("13912345678"), QStringLiteral("13912345678"));
    QCOMPARE(XlsxSheetReader::numberText("2.5"), QStringLiteral("2.5"));
    int r = 0, c = 0;
    // Zero-based: column AB is the 28th column, giving 27, and row 12 gives 11.
    QVERIFY(XlsxSheetReader::cellPosition("AB12", &r, &c));
    QCOMPARE(r, 11);
    QCOMPARE(c, 27);
    QVERIFY(!XlsxSheetReader::cellPosition("12", &r, &c));
    // Input with no letters and input with four letters before the row are both refused.
    QVERIFY(!XlsxSheetReader::cellPosition("ZZZZ1", &r, &c));

    QTemporaryDir dir;
    const QString file = dir.filePath("other.xlsx");
    // Rows written as the inbox export writes them: captions in row 1, data from row 2.
    QCOMPARE(InboxExport::writeRows(file,
                 { { "姓名", "号码", "状态" }, { "甲", "13900000001", "已发送" }, { "乙", "13900000002", "" },
                     { "丙", "", "" }, { "丁", "13900000004", "" } }),
        QString());
    const RecipientFiles::Import back = RecipientFiles::readXlsx(file);
    QCOMPARE(back.rows.size(), 2);
    // The text 已发送 in the status column is read back as the Sent state.
    QCOMPARE(back.rows[0].state, int(RecipientList::Sent));
    QCOMPARE(back.rows[1].number, QStringLiteral("13900000002"));
}

void TestCompose::xlsxRefusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text file") << QByteArray("13900000001\n13900000002\n");
    QTest::newRow("empty") << QByteArray();
    // Only the ten-byte zip local header signature and version, with nothing after it.
    QTest::newRow("truncated zip") << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
}

void TestCompose::xlsxRefusesOtherFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath("bad.xlsx");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const RecipientFiles::Import result = RecipientFiles::readXlsx(file);
    QVERIFY(result.rows.isEmpty());
    // All three kinds of input get the same message about not being a valid Excel file, with no
    // rows.
    QVERIFY(result.error.contains(QStringLiteral("不是有效的 Excel")));

    // A real workbook cut short.
    const QString good = dir.filePath("good.xlsx");
    QCOMPARE(RecipientFiles::writeXlsx(good, "x", { row("13900000001") }), QString());
    QFile g(good);
    QVERIFY(g.open(QIODevice::ReadOnly));
    const QByteArray whole = g.readAll();
    g.close();
    QFile cut(file);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Keeping the first half of a real workbook gives a zip whose later entries are missing; this
    // only requires some error, not a particular message.
    cut.write(whole.left(whole.size() / 2));
    cut.close();
    QVERIFY(!RecipientFiles::readXlsx(file).error.isEmpty());
}

void TestCompose::saveNewThenSendNow()
{
    ShellFixture f;
    EditorDraft draft(f.db);
    draft.newMessage();
    draft.content.text = QStringLiteral("你好");
    QCOMPARE(
        draft.Save_Sort(EditorDraft::SendType::SendNow, {}, false, 1, "op").error, QStringLiteral("收件人不可为空！"));
    // Imported rows that say "sent" are stored waiting: the counters follow the stored rows.
    draft.recipients().append({ row("13000000001"), row("13300000002", RecipientList::Sent), row("0201234567") });
    // The arguments after the send type appear to be the scheduled time, a scheduled flag, the
    // user id and the operator name; this call sends now with no schedule.
    const EditorDraft::Result r = draft.Save_Sort(EditorDraft::SendType::SendNow, {}, false, 7, "op7");
    QVERIFY2(r.ok, qPrintable(r.error));
    const qint64 id = draft.id();
    QVERIFY(id > 0);
    // Info_Sort 3 is the same code the folder takes after setFolder(Queue) in
    // saveRefusedWhenMessageMoved, so sending now puts the message in the queue.
    QCOMPARE(scalar(f.db, "SELECT Info_Sort FROM SJNote WHERE ID=?", { id }), 3);
    // All three rows are counted as waiting (SEND_WF 3) and none as sent, including the row
    // imported as Sent.
    QCOMPARE(scalar(f.db, "SELECT SEND_WF FROM SJNote WHERE ID=?", { id }), 3);
    QCOMPARE(scalar(f.db, "SELECT SEND_YF FROM SJNote WHERE ID=?", { id }), 0);
    QCOMPARE(scalar(f.db, "SELECT User_ID FROM SJNote WHERE ID=?", { id }), 7);
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State=1", { id }), 3);
    QCOMPARE(scalar(f.db, "SELECT NO_Type FROM NUM_INFO WHERE NO_Relation=? AND HandSet_NO='13300000002'", { id }), 2);
    // After the save each in-memory row carries the database id of its NUM_INFO row.
    QVERIFY(draft.recipients().at(2).id > 0);
    // The in-memory state is reset to match what was stored.
    QCOMPARE(draft.recipients().at(1).state, int(RecipientList::Waiting));
}

void TestCompose::saveExistingEditsRemovesAndRecounts()
{
    ShellFixture f;
    // The fixture creates a pending message with three recipient rows in NUM_INFO.
    const qint64 id
        = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "旧内容", QDateTime::currentDateTime(), 3);
    EditorDraft draft(f.db);
    // Record_Data loads the stored message and its rows into the editor and reports whether it
    // found them.
    QVERIFY(draft.Record_Data(id));
    QCOMPARE(draft.recipients().count(), 3);
    QCOMPARE(draft.content.text, QStringLiteral("旧内容"));
    const qint64 removedId = draft.recipients().at(1).id;
    draft.recipients().remove({ 1 });
    draft.recipients().setState({ 0 }, RecipientList::Sent);
    draft.recipients().append({ row("13500000009", RecipientList::Failed) });
    draft.content.text = QStringLiteral("新内容");

    // Closing without saving keeps the removed row.
    EditorDraft other(f.db);
    // A second editor on the same database sees only what has been committed; the first editor's
    // removal exists only in memory until it saves.
    QVERIFY(other.Record_Data(id));
    QCOMPARE(other.recipients().count(), 3);

    const EditorDraft::Result r = draft.Save_Sort(EditorDraft::SendType::KeepPending, {}, false, 1, "op1");
    QVERIFY2(r.ok, qPrintable(r.error));
    // Saving deletes the database row of the recipient removed in the editor.
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM NUM_INFO WHERE ID=?", { removedId }), 0);
    // The counters follow the saved states: one sent, one still waiting and the appended failed
    // row.
    QCOMPARE(scalar(f.db, "SELECT SEND_WF FROM SJNote WHERE ID=?", { id }), 1);
    QCOMPARE(scalar(f.db, "SELECT SEND_YF FROM SJNote WHERE ID=?", { id }), 1);
    QCOMPARE(scalar(f.db, "SELECT SEND_Err FROM SJNote WHERE ID=?", { id }), 1);
    QVERIFY(other.Record_Data(id));
    QCOMPARE(other.content.text, QStringLiteral("新内容"));
    QCOMPARE(other.recipients().count(), 3);
    QCOMPARE(other.recipients().at(2).number, QStringLiteral("13500000009"));
    // The row inserted by the save has the same id in the editor that saved it as in a fresh load.
    QCOMPARE(other.recipients().at(2).id, draft.recipients().at(2).id);
}

void TestCompose::saveRefusedWhenMessageMoved()
{
    // The scheduler queued the message while it was open: the save must not write it back.
    ShellFixture f;
    const qint64 id
        = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "内容", QDateTime::currentDateTime(), 2);
    EditorDraft draft(f.db);
    QVERIFY(draft.Record_Data(id));
    // The folder changes under the open editor, so the save must see that the message is no longer
    // pending.
    QVERIFY(MessageStore(f.db).setFolder(id, MessageCodes::Queue));
    draft.recipients().remove({ 0 });
    draft.content.text = QStringLiteral("改过");
    const EditorDraft::Result r = draft.Save_Sort(EditorDraft::SendType::KeepPending, {}, false, 1, "op1");
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QStringLiteral("未保存")));
    // The folder stays Queue and both original rows remain, so none of the editor's changes were
    // written.
    QCOMPARE(scalar(f.db, "SELECT Info_Sort FROM SJNote WHERE ID=?", { id }), 3);
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=?", { id }), 2);
    QCOMPARE(draft.recipients().count(), 1); // the editor keeps its changes
}

void TestCompose::failedSaveLeavesOldMessage()
{
    ShellFixture f;
    const qint64 id
        = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "原文", QDateTime::currentDateTime(), 2);
    EditorDraft draft(f.db);
    QVERIFY(draft.Record_Data(id));
    draft.content.text = QStringLiteral("新文");
    draft.recipients().remove({ 0 });
    draft.recipients().append({ row("13900000077") });
    // The recount fails half-way through the save.
    QSqlQuery(f.db).exec("CREATE TRIGGER boom BEFORE DELETE ON NUM_INFO BEGIN SELECT RAISE(ABORT, 'disk'); END");
    const EditorDraft::Result r = draft.Save_Sort(EditorDraft::SendType::KeepPending, {}, false, 1, "op1");
    QVERIFY(!r.ok);
    QVERIFY(r.error.startsWith(QStringLiteral("保存失败")));
    // Neither the text, the row count nor the added number persists, so a failed save leaves the
    // message as it was.
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM SJNote WHERE ID=? AND Send_Info='原文'", { id }), 1);
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=?", { id }), 2);
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM NUM_INFO WHERE HandSet_NO='13900000077'"), 0);
}

void TestCompose::scheduledSaveIsUrgent()
{
    ShellFixture f;
    EditorDraft draft(f.db);
    draft.newMessage();
    draft.content.text = QStringLiteral("定时");
    draft.priority = MessageCodes::Emergency;
    draft.recipients().addTyped("13900000001", {});
    // Only the time of day is stored, on the fixed date 1899-12-30, as the last check shows.
    const QDateTime due(QDate(2026, 5, 1), QTime(9, 30));
    QVERIFY(draft.Save_Sort(EditorDraft::SendType::KeepPending, due, true, 1, "op").ok);
    QSqlQuery q(f.db);
    QVERIFY(q.exec(QStringLiteral("SELECT Info_Sort, Info_Read_State, Send_Oder, Timming_Send FROM SJNote WHERE ID=%1")
                       .arg(draft.id())));
    QVERIFY(q.next());
    // These are the stored values for a pending emergency message scheduled at a time.
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(q.value(1).toInt(), 8);
    QCOMPARE(q.value(2).toInt(), 2);
    QCOMPARE(q.value(3).toString(), QStringLiteral("1899-12-30 09:30:00"));
}

void TestCompose::inboxExport()
{
    ShellFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath("inbox.xlsx");
    // Nothing received: no file.
    int none = -1;
    // With nothing received, write() returns no error, sets the count to 0 and creates no file.
    QCOMPARE(InboxExport::write(f.db, file, &none), QString());
    QCOMPARE(none, 0);
    QVERIFY(!QFileInfo::exists(file));
    const qint64 a = f.addReceived("13900000001", "", "第一条", QDateTime(QDate(2026, 1, 1), QTime(8, 0)), true, 1);
    const qint64 b = f.addReceived("13900000002", "", "第二条", QDateTime(QDate(2026, 1, 2), QTime(8, 0)), true, 2);
    f.addReceived("13900000003", "", "删了", QDateTime(QDate(2026, 1, 3), QTime(8, 0)));
    // A message marked deleted is left out of the export, so only two rows are written.
    QSqlQuery(f.db).exec("UPDATE SJNote SET Info_Del_State=1 WHERE Send_Info='删了'");
    QSqlQuery q(f.db);
    // Accept_Men holds name|number; the export splits it into the sender and number columns.
    q.prepare("UPDATE SJNote SET Accept_Men='张三|13900000001' WHERE ID=?");
    q.addBindValue(a);
    QVERIFY(q.exec());
    // A replied message is exported as read, and the unchanged one as unread.
    MessageStore(f.db).setReadState(b, MessageCodes::Replied);
    int count = 0;
    QCOMPARE(InboxExport::write(f.db, file, &count), QString());
    QCOMPARE(count, 2);
    XlsxSheetReader reader;
    QVERIFY(reader.read(file));
    const QVector<QStringList> rows = reader.rows();
    // A caption row plus one row per exported message; the earlier message comes first.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], (QStringList { "状态", "发件人", "手机号码", "接收时间", "短信内容" }));
    QCOMPARE(rows[1], (QStringList { "未读", "张三", "13900000001", "2026-01-01 08:00:00", "第一条" }));
    // Message b has no Accept_Men set, so its sender and number columns are empty even though it
    // was received from a number.
    QCOMPARE(rows[2].mid(0, 3), (QStringList { "已读", "", "" }));
}

QTEST_GUILESS_MAIN(TestCompose)
#include "tst_compose.moc"
