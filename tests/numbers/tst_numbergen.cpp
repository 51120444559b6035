/*
 * Tests number generation and filtering. Covered are NumberGenerator's parameter checks and its
 * walk over an eleven-digit range with a step, a digit filter and an increasing or random rule,
 * and NumberFilter's removal of rows whose numbers end in up to five texts. Also covered are
 * SegmentCatalog's reads and writes of the segment file built by writeSegmentFixture, and the
 * Frm_Create_Number and frmFilter windows that apply these to a RecipientList. Pure tests call the
 * static generator functions with Params from range() and a DigitFilter from filterWithout().
 * Window tests drive widgets by objectName and read the results from the list and from the
 * fixture's recorded prompts.
 */
#include "SegmentFixture.h"
#include "ShellFixture.h"
#include "core/base/CancelFlag.h"
#include "core/compose/RecipientList.h"
#include "core/numbers/NumberFilter.h"
#include "core/numbers/NumberGenerator.h"
#include "core/numbers/SegmentCatalog.h"
#include "gui/numbers/Frm_Create_Number.h"
#include "gui/numbers/frmFilter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

using Gen = NumberGenerator;

namespace {

// "place:digit" pairs of boxes to untick, e.g. "3:4" for the units digit 4.
DigitFilter filterWithout(const QStringList &unticked)
{
    // A default DigitFilter lets every number through, so rows without unticked pairs keep all
    // numbers. As the data rows use them, places 0 to 3 are the thousands, hundreds, tens and
    // units digits. For example, "0:0" drops numbers ending in 0xxx.
    DigitFilter filter;
    for (const QString &pair : unticked)
        filter.set(DigitFilter::Place(pair.section(QLatin1Char(':'), 0, 0).toInt()),
            pair.section(QLatin1Char(':'), 1, 1).toInt(), false);
    return filter;
}

// The fields stay texts as typed; the generator checks and converts them. The step defaults to "1"
// and the rule to increasing.
Gen::Params range(const QString &start, const QString &end, const QString &step = QStringLiteral("1"),
    Gen::Rule rule = Gen::Rule::Increasing)
{
    Gen::Params p;
    p.start = start;
    p.end = end;
    p.step = step;
    p.rule = rule;
    return p;
}

QStringList numbersOf(const RecipientList &list)
{
    QStringList numbers;
    for (const RecipientList::Row &row : list.rows())
        numbers.append(row.number);
    return numbers;
}

} // namespace

class TestNumberGen : public QObject
{
    Q_OBJECT

private slots:
    void generates_data();
    void generates();
    void randomOffsetStaysBelowStep();
    void refusesBadParameters_data();
    void refusesBadParameters();
    void skipsAndCancels();
    void packedEqualsTexts_data();
    void packedEqualsTexts();
    void asksAboveAMillion();
    void filterTable_data();
    void filterTable();
    void catalog();
    void carriersFromCardType();
    void citySearchWithAndWithoutEnding();
    void windowGeneratesIntoList();
    void windowRefusesAndConfirms();
    void windowLargeRangeInBackground();
    void windowMarksSegment();
    void filterWindow();
    void filterLongStoredList();
};

void TestNumberGen::generates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("absent");

    // The last column is a number that must be missing from the result; an empty text means no
    // such check.
    QTest::newRow("ten numbers") << "13912340000"
                                 << "13912340009"
                                 << "1" << QStringList() << 10 << "13912340000"
                                 << "13912340009" << QString();
    QTest::newRow("units 4 unticked") << "13912340000"
                                      << "13912340009"
                                      << "1" << QStringList { "3:4" } << 9 << "13912340000"
                                      << "13912340009"
                                      << "13912340004";
    // The old skip-ahead jumped from …0000 to …1001 and lost …1000.
    QTest::newRow("thousands 0 unticked from 0000") << "13912340000"
                                                    << "13912341005"
                                                    << "1" << QStringList { "0:0" } << 6 << "13912341000"
                                                    << "13912341005"
                                                    << "13912340999";
    // …and from …0500 it jumped to …1500, losing …1000 to …1499.
    QTest::newRow("thousands 0 unticked from 0500") << "13912340500"
                                                    << "13912341500"
                                                    << "1" << QStringList { "0:0" } << 501 << "13912341000"
                                                    << "13912341500"
                                                    << "13912340500";
    // Hundreds digit 0 and tens digit 5 are unticked. That leaves 9 × 9 × 10 = 810 of the 1000
    // numbers, and the first is …0100.
    QTest::newRow("hundreds and tens") << "13912340000"
                                       << "13912340999"
                                       << "1" << QStringList { "1:0", "2:5" } << 810 << "13912340100"
                                       << "13912340999"
                                       << "13912340150";
    // Step 7 over …0000–…0070 gives 0, 7, …, 70, eleven numbers in all. Units 4 unticked removes
    // …0014, leaving 10.
    QTest::newRow("step 7 with a filter") << "13912340000"
                                          << "13912340070"
                                          << "7" << QStringList { "3:4" } << 10 << "13912340000"
                                          << "13912340070"
                                          << "13912340014";
    // A step larger than the range still yields the start, which here is also the end.
    QTest::newRow("one number") << "13912345678"
                                << "13912345678"
                                << "3" << QStringList() << 1 << "13912345678"
                                << "13912345678" << QString();
}

void TestNumberGen::generates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, step);
    QFETCH(QStringList, unticked);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, absent);
    Gen::Params p = range(start, end, step);
    p.filter = filterWithout(unticked);
    // The empty second argument skips no number; skipsAndCancels shows that this predicate removes
    // numbers already present.
    const QStringList numbers = Gen::texts(Gen::generate(p, {}));
    QCOMPARE(numbers.size(), count);
    QCOMPARE(numbers.first(), first);
    QCOMPARE(numbers.last(), last);
    if (!absent.isEmpty())
        QVERIFY(!numbers.contains(absent));
    // Besides matching the counts, every generated number must itself pass the filter.
    for (const QString &n : numbers)
        QVERIFY(p.filter.passes(n));
}

void TestNumberGen::randomOffsetStaysBelowStep()
{
    // Over many draws an offset equal to the step would sooner or later repeat the previous
    // step's number; with the offset below the step the numbers always rise.
    const Gen::Params p
        = range(QStringLiteral("13912340000"), QStringLiteral("13912340020"), QStringLiteral("5"), Gen::Rule::Random);
    QSet<qint64> offsets;
    // Seeds 1 to 300 make the random runs repeatable. generate takes the generator as its fifth
    // argument.
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        const QStringList numbers = Gen::texts(Gen::generate(p, {}, nullptr, {}, &random));
        QCOMPARE(numbers.size(), 5);
        QCOMPARE(numbers.first(), QStringLiteral("13912340000"));
        QCOMPARE(numbers.last(), QStringLiteral("13912340020"));
        // With step 5 over …0000–…0020, the grid is 0, 5, 10, 15, 20 and the two ends stay fixed.
        // Each inner point n may move down by 0 to 4; at n = …0010, the drawn number lies between
        // …0006 and …0010.
        for (int i = 1; i <= 3; ++i) {
            const qint64 n = 13912340000LL + 5 * i;
            const qint64 drawn = numbers[i].toLongLong();
            QVERIFY2(drawn <= n && drawn > n - 5, qPrintable(numbers.join(QLatin1Char(' '))));
            offsets.insert(n - drawn);
        }
    }
    // Every offset below the step does occur.
    QCOMPARE(offsets, (QSet<qint64> { 0, 1, 2, 3, 4 }));
}

void TestNumberGen::refusesBadParameters_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("random");
    QTest::addColumn<int>("problem");
    QTest::newRow("step 0") << "13912340000"
                            << "13912340009"
                            << "0" << false << int(Gen::Problem::StepNotPositive);
    // A step of only spaces counts as empty, while "1a" is reported as not positive.
    QTest::newRow("step empty") << "13912340000"
                                << "13912340009"
                                << " " << false << int(Gen::Problem::StepEmpty);
    QTest::newRow("step not a number") << "13912340000"
                                       << "13912340009"
                                       << "1a" << false << int(Gen::Problem::StepNotPositive);
    QTest::newRow("start after end") << "13912340009"
                                     << "13912340000"
                                     << "1" << false << int(Gen::Problem::StartAfterEnd);
    QTest::newRow("7 digits") << "1391234"
                              << "1391234"
                              << "1" << false << int(Gen::Problem::StartNotElevenDigits);
    QTest::newRow("end 10 digits") << "13912340000"
                                   << "1391234999"
                                   << "1" << false << int(Gen::Problem::EndNotElevenDigits);
    QTest::newRow("letters") << "1391234000x"
                             << "13912340009"
                             << "1" << false << int(Gen::Problem::StartNotElevenDigits);
    // The random rule refuses step 2; step 3 passes in the "fine" row.
    QTest::newRow("random step 2") << "13912340000"
                                   << "13912340009"
                                   << "2" << true << int(Gen::Problem::RandomStepTooSmall);
    // 13000000000–13999999999 at step 1 is 1,000,000,000 candidates, which is refused. At step 100
    // the same range is about 10,000,000 candidates and passes.
    QTest::newRow("too many") << "13000000000"
                              << "13999999999"
                              << "1" << false << int(Gen::Problem::TooMany);
    QTest::newRow("wide range, wide step") << "13000000000"
                                           << "13999999999"
                                           << "100" << false << int(Gen::Problem::None);
    // Spaces around the start are ignored.
    QTest::newRow("fine") << " 13912340000 "
                          << "13912340009"
                          << "3" << true << int(Gen::Problem::None);
}

void TestNumberGen::refusesBadParameters()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, step);
    QFETCH(bool, random);
    QFETCH(int, problem);
    const Gen::Params p = range(start, end, step, random ? Gen::Rule::Random : Gen::Rule::Increasing);
    QCOMPARE(int(Gen::check(p)), problem);
    // Every refused set must also make generate return nothing and have a message text.
    if (problem != int(Gen::Problem::None)) {
        QVERIFY(Gen::generate(p, {}).isEmpty());
        QVERIFY(!Gen::problemText(Gen::Problem(problem)).isEmpty());
    }
}

void TestNumberGen::skipsAndCancels()
{
    const Gen::Params p = range(QStringLiteral("13912340000"), QStringLiteral("13912340009"));
    const QSet<qint64> present = { 13912340003LL, 13912340007LL };
    // 3 and 7 count as present and are skipped, so 8 of the 10 numbers remain.
    const Gen::Numbers numbers = Gen::generate(p, [&](qint64 n) { return present.contains(n); });
    QCOMPARE(numbers.size(), 8);
    QVERIFY(!numbers.contains(13912340003LL));

    CancelFlag cancel;
    cancel.cancel();
    // A flag cancelled before the call stops the walk before it yields anything.
    QVERIFY(Gen::generate(p, {}, &cancel).isEmpty());

    qint64 reported = 0;
    // The progress callback's last value is the number of candidates visited: …0000 to …9999 gives
    // 10000.
    Gen::generate(range(QStringLiteral("13912340000"), QStringLiteral("13912349999")), {}, nullptr,
        [&](qint64 visited) { reported = visited; });
    QCOMPARE(reported, 10000);
}

// The numbers are held as values and become texts when shown: the texts must be the ones the
// generator gave as strings, zeros in front included.
void TestNumberGen::packedEqualsTexts_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<QStringList>("expected");
    // Step 3 gives 0, 3, 6, 9, 12; units 6 unticked drops …0006.
    QTest::newRow("step 3, units 6 unticked")
        << "13912340000"
        << "13912340012"
        << "3" << QStringList { "3:6" } << QStringList { "13912340000", "13912340003", "13912340009", "13912340012" };
    // The value 0 must come back as eleven characters with its leading zeros.
    QTest::newRow("zeros in front") << "00000000000"
                                    << "00000000002"
                                    << "1" << QStringList()
                                    << QStringList { "00000000000", "00000000001", "00000000002" };
    // Hundreds 0 unticked keeps …998 and …999 (hundreds digit 9) and drops 14000000000 and
    // 14000000001 (hundreds digit 0).
    QTest::newRow("across a thousand") << "13999999998"
                                       << "14000000001"
                                       << "1" << QStringList { "1:0" } << QStringList { "13999999998", "13999999999" };
    QTest::newRow("the highest number") << "99999999998"
                                        << "99999999999"
                                        << "1" << QStringList() << QStringList { "99999999998", "99999999999" };
}

void TestNumberGen::packedEqualsTexts()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, step);
    QFETCH(QStringList, unticked);
    QFETCH(QStringList, expected);
    Gen::Params p = range(start, end, step);
    p.filter = filterWithout(unticked);
    const Gen::Numbers numbers = Gen::generate(p, {});
    QCOMPARE(Gen::texts(numbers), expected);
    // Each expected text must map back by valueOf to a stored value. value_or(-1) makes a failed
    // conversion fail the contains check instead of matching.
    for (const QString &text : expected)
        QVERIFY(numbers.contains(Gen::valueOf(text).value_or(-1)));
    // valueOf rejects ten digits and letters, giving no value.
    QVERIFY(!Gen::valueOf(QStringLiteral("1391234000")));
    QVERIFY(!Gen::valueOf(QStringLiteral("1391234000x")));
}

void TestNumberGen::asksAboveAMillion()
{
    // The boundary: exactly 1,000,000 candidates go ahead without asking, 1,000,001 ask first, and
    // so does the maximum.
    QVERIFY(!Gen::asksFirst(1000000));
    QVERIFY(Gen::asksFirst(1000001));
    QVERIFY(Gen::asksFirst(Gen::MaxCandidates));
}

void TestNumberGen::filterTable_data()
{
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("kept");
    // Conditions match the end of a number. With "44", …0044 and …0144 are removed, while …4000
    // stays although it contains 44 further in.
    const QStringList numbers = { "13912340044", "13900000144", "13912344000", "13912340045" };
    QTest::newRow("44") << QStringList { "44" } << numbers << QStringList { "13912344000", "13912340045" };
    // Empty or blank conditions are ignored, so nothing is removed.
    QTest::newRow("all empty") << QStringList { "", " ", "", "", "" } << numbers << numbers;
    // "000" removes …4000 and "45" removes …0045; both numbers ending in 44 stay.
    QTest::newRow("two conditions") << QStringList { "", "000", "45" } << numbers
                                    << QStringList { "13912340044", "13900000144" };
    // A whole number as condition removes only that number.
    QTest::newRow("whole number") << QStringList { "13912340044" } << numbers
                                  << QStringList { "13900000144", "13912344000", "13912340045" };
    // Only five conditions count.
    QTest::newRow("sixth ignored") << QStringList { "1", "2", "3", "6", "7", "44" } << numbers << numbers;
}

void TestNumberGen::filterTable()
{
    QFETCH(QStringList, conditions);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, kept);
    QStringList remaining = numbers;
    const QList<int> rows = NumberFilter(conditions).rowsToRemove(numbers);
    // Rows are removed from the end of the returned list backwards, so that each removal leaves
    // the smaller indices still pointing at their rows.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        remaining.removeAt(*it);
    QCOMPARE(remaining, kept);
}

void TestNumberGen::catalog()
{
    ShellFixture f;
    const QString file = f.data.filePath(QStringLiteral("Communicate.dll"));
    // The fixture writes a SQLite file; the name ending is not what makes it one.
    writeSegmentFixture(file);
    SegmentCatalog catalog(file);
    QVERIFY(catalog.isOpen());
    // All five provinces of the fixture are listed.
    QCOMPARE(catalog.provinces().size(), 5);
    const auto cities = catalog.citiesOfProvince(QStringLiteral("江苏省"));
    QVERIFY(cities);
    QCOMPARE(cities->size(), 2);
    QCOMPARE(cities->first().name, QStringLiteral("常州市"));
    // City 10 holds segment IDs 2, 3, 4 and 6, which is 4; city 11 holds 5, 7 and 8, which is 3.
    QCOMPARE(cities->first().segments, 4);
    QCOMPARE(cities->last().segments, 3);
    // Typed texts are bound: a quote finds nothing and breaks nothing.
    QVERIFY(catalog.citiesBy(SegmentCatalog::CityField::Name, QStringLiteral("常州' OR '1'='1"))->isEmpty());
    QCOMPARE(catalog.citiesBy(SegmentCatalog::CityField::TelCode, QStringLiteral("025"))->first().name,
        QStringLiteral("南京市"));
    // Segments of city 10 come in ascending code order: 1301234, 1331234, 1391234, 1890000. The
    // first has Employ 1, so it is used.
    const auto segments = catalog.segmentsOfCity(10);
    QCOMPARE(segments->size(), 4);
    QCOMPARE(segments->at(0).code, 1301234);
    QVERIFY(segments->at(0).used);
    // The carrier name is stored with a trailing space and must come back trimmed.
    QCOMPARE(segments->at(2).simType, QStringLiteral("中国移动"));
    // A segment of no known carrier is listed with the city's others.
    const auto nanjing = catalog.segmentsOfCity(11);
    QCOMPARE(nanjing->size(), 3);
    QCOMPARE(nanjing->first().code, 1349000);
    QCOMPARE(nanjing->first().network(), SegmentCatalog::Network::Unknown);
    // 2 is the row ID of segment 1391234, which is why at(2) of city 10 then reads as used.
    QVERIFY(catalog.setUsed(2, true));
    QVERIFY(catalog.segmentsOfCity(10)->at(2).used);

    // A missing file is not created and gives empty lists.
    SegmentCatalog missing(f.data.filePath(QStringLiteral("none.dll")));
    QVERIFY(!missing.isOpen());
    QVERIFY(!missing.citiesOfProvince(QStringLiteral("江苏省")));
    QVERIFY(!QFile::exists(f.data.filePath(QStringLiteral("none.dll"))));
}

// The network comes from the card type of the carrier table, not from the first digits: 189 and
// 155 were given to other carriers long after the ranges the old rule knew.
void TestNumberGen::carriersFromCardType()
{
    ShellFixture f;
    const QString file = f.data.filePath(QStringLiteral("Communicate.dll"));
    writeSegmentFixture(file);
    SegmentCatalog catalog(file);
    // SimType 1, 2 and 3 go to the first, second and third counter. 1349000, with no SimType,
    // counts nowhere, so the counters hold 7 of the 8 segments.
    const SegmentCatalog::NetworkCounts counts = catalog.networkCounts();
    QCOMPARE(counts.mobileGsm, 3); // 1380013, 1391234, 1390250
    QCOMPARE(counts.unicomGsm, 2); // 1301234, 1550000
    QCOMPARE(counts.unicomCdma, 2); // 1331234, 1890000; 1349000 has no carrier
    RecipientList list;
    Frm_Create_Number window(f.context, list, file);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LabNet1"))->text(), QStringLiteral("移动GSM 号码段(个)：3"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LabNet2"))->text(), QStringLiteral("联通GSM 号码段(个)：2"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LabNet3"))->text(), QStringLiteral("联通CDMA号码段(个)：2"));

    // The segment list's "运营商" column, row by row.
    auto *cities = window.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    auto *segments = window.findChild<QTreeWidget *>(QStringLiteral("ListView2"));
    QMap<QString, QString> shown;
    // Each emitted itemClicked fills ListView2 with that city's segments. The two cities of the
    // opening province give seven rows; 1380013 belongs to a city of another province and never
    // appears.
    for (int c = 0; c < cities->topLevelItemCount(); ++c) {
        emit cities->itemClicked(cities->topLevelItem(c), 1);
        for (int i = 0; i < segments->topLevelItemCount(); ++i)
            shown.insert(segments->topLevelItem(i)->text(1), segments->topLevelItem(i)->text(2));
    }
    // Column 1 shows the first seven digits followed by "xxxx". Column 2 shows the carrier, empty
    // for a segment without one.
    const QMap<QString, QString> expected {
        { "1301234xxxx", "联通GSM" },
        { "1331234xxxx", "联通CDMA" },
        { "1391234xxxx", "移动GSM" },
        { "1890000xxxx", "联通CDMA" },
        { "1349000xxxx", "" },
        { "1390250xxxx", "移动GSM" },
        { "1550000xxxx", "联通GSM" },
    };
    QCOMPARE(shown, expected);
}

void TestNumberGen::citySearchWithAndWithoutEnding()
{
    ShellFixture f;
    const QString file = f.data.filePath(QStringLiteral("Communicate.dll"));
    writeSegmentFixture(file);
    SegmentCatalog catalog(file);
    // With or without 市, and with surrounding spaces, exactly one city is found.
    for (const char *typed : { "常州", "常州市", " 常州 " }) {
        const auto found = catalog.citiesBy(SegmentCatalog::CityField::Name, QString::fromUtf8(typed));
        QVERIFY2(found && found->size() == 1, typed);
        QCOMPARE(found->first().name, QStringLiteral("常州市"));
    }
    // A bare prefix of the name finds nothing.
    QVERIFY(catalog.citiesBy(SegmentCatalog::CityField::Name, QStringLiteral("常"))->isEmpty());

    // The window's search: typed without "市", found, and nothing to say.
    RecipientList list;
    Frm_Create_Number window(f.context, list, file);
    auto *cities = window.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    auto *city = window.findChild<QLineEdit *>(QStringLiteral("TXT_City"));
    city->setText(QStringLiteral("南京"));
    // The prompt count before the search lets the test show that the search raised no message.
    const qsizetype shown = f.prompt.shown.size();
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("TXT_City_Find")), Qt::LeftButton);
    QCOMPARE(f.prompt.shown.size(), shown);
    QCOMPARE(cities->topLevelItemCount(), 1);
    QCOMPARE(cities->topLevelItem(0)->text(1), QStringLiteral("南京市"));
}

void TestNumberGen::windowGeneratesIntoList()
{
    ShellFixture f;
    const QString file = f.data.filePath(QStringLiteral("Communicate.dll"));
    writeSegmentFixture(file);
    RecipientList list;
    // This number sits in the list before generating, so the walk skips it.
    list.addTyped(QStringLiteral("13912340005"), QStringLiteral("张三"));
    Frm_Create_Number window(f.context, list, file);
    // Opens on the fifth province with its cities.
    auto *cities = window.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    // The two cities of the fifth province are shown, and the boxes start ticked.
    QCOMPARE(cities->topLevelItemCount(), 2);
    QVERIFY(window.findChild<QCheckBox *>(QStringLiteral("scWZ4_4"))->isChecked());

    window.findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"))->setText(QStringLiteral("13912340000"));
    window.findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"))->setText(QStringLiteral("13912340009"));
    window.findChild<QCheckBox *>(QStringLiteral("scWZ4_4"))->setChecked(false);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComCreate")), Qt::LeftButton);
    // Nine pass the filter; …0005 was in the list already.
    QCOMPARE(list.count(), 9);
    QCOMPARE(list.at(1).number, QStringLiteral("13912340000"));
    QCOMPARE(list.at(1).state, int(RecipientList::Waiting));
    QVERIFY(list.at(1).name.isEmpty());
    QVERIFY(!numbersOf(list).contains(QStringLiteral("13912340004")));
    QCOMPARE(f.prompt.shown.last().text, QStringLiteral("恭喜！号码段已生成完毕，共生成 8 个手机号码。"));
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("号码段生成完毕"));

    // Again: everything is in the list already.
    window.generate();
    QCOMPARE(list.count(), 9);
    QCOMPARE(f.prompt.shown.last().text, QStringLiteral("恭喜！号码段已生成完毕，共生成 0 个手机号码。"));

    // 全选 ticks all again; 反选 unticks everything, so nothing passes.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComAll")), Qt::LeftButton);
    QVERIFY(window.findChild<QCheckBox *>(QStringLiteral("scWZ4_4"))->isChecked());
    // ComAll ticked every box, so inverting unticks all of them; the 100 numbers of 138000000xx
    // then add nothing.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComInvert")), Qt::LeftButton);
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("scWZ1_0"))->isChecked());
    window.findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"))->setText(QStringLiteral("13800000000"));
    window.findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"))->setText(QStringLiteral("13800000099"));
    window.generate();
    QCOMPARE(list.count(), 9);

    // Choosing the random rule sets the step to 5, the increasing rule back to 1.
    window.findChild<QRadioButton *>(QStringLiteral("NoType_Random"))->click();
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("TXT_Alternation"))->text(), QStringLiteral("5"));
    window.findChild<QRadioButton *>(QStringLiteral("NoType_Increasing"))->click();
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("TXT_Alternation"))->text(), QStringLiteral("1"));
}

void TestNumberGen::windowRefusesAndConfirms()
{
    ShellFixture f;
    RecipientList list;
    // Without a reference file the window still generates from typed ranges.
    Frm_Create_Number window(f.context, list, f.data.filePath(QStringLiteral("Communicate.dll")));
    // The missing file is reported when the window is built.
    QVERIFY(f.prompt.lastText().contains(QStringLiteral("无法打开号码段数据")));
    auto *begin = window.findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"));
    auto *end = window.findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"));
    auto *step = window.findChild<QLineEdit *>(QStringLiteral("TXT_Alternation"));

    begin->setText(QStringLiteral("13912340000"));
    end->setText(QStringLiteral("13912340009"));
    step->setText(QStringLiteral("0"));
    window.generate();
    // The refused step is shown with the generator's own text, and the list stays empty.
    QCOMPARE(f.prompt.lastText(), Gen::problemText(Gen::Problem::StepNotPositive));
    QCOMPARE(list.count(), 0);

    step->setText(QStringLiteral("1"));
    begin->setText(QStringLiteral("1391234"));
    end->setText(QStringLiteral("1391234"));
    window.generate();
    QCOMPARE(f.prompt.lastText(), Gen::problemText(Gen::Problem::StartNotElevenDigits));
    // The short-number refusal has its own title.
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("码段过短"));
    QCOMPARE(list.count(), 0);

    // More than 1,000,000 candidates: asked first; No leaves the list alone.
    begin->setText(QStringLiteral("13900000000"));
    // …0000000 to …1000000 is 1,000,001 candidates, so a question comes first. The queued answer
    // false declines it.
    end->setText(QStringLiteral("13901000000"));
    f.prompt.answers = { false };
    window.generate();
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Question);
    QCOMPARE(list.count(), 0);
    // Exactly 1,000,000 is not asked about (every box unticked, so that the walk adds nothing).
    end->setText(QStringLiteral("13900999999"));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComInvert")), Qt::LeftButton);
    const qsizetype shown = f.prompt.shown.size();
    window.findChild<QCheckBox *>(QStringLiteral("ChkProgress"))->setChecked(false);
    window.generate();
    // Exactly one new prompt, the completion message, and no question before it.
    QCOMPARE(f.prompt.shown.size(), shown + 1);
    QCOMPARE(f.prompt.lastText(), QStringLiteral("恭喜！号码段已生成完毕，共生成 0 个手机号码。"));
    // 100,001 candidates (once the limit) are not asked about either.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComAll")), Qt::LeftButton);
    // ComAll ticks every box again, and …0000000 to …0100000 adds all 100,001 numbers after a
    // single prompt.
    end->setText(QStringLiteral("13900100000"));
    window.generate();
    QCOMPARE(f.prompt.shown.size(), shown + 2);
    QCOMPARE(list.count(), 100001);
}

void TestNumberGen::windowLargeRangeInBackground()
{
    ShellFixture f;
    RecipientList list;
    // An empty file path gives no catalog; generating from the typed range still works.
    Frm_Create_Number window(f.context, list, QString());
    window.findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"))->setText(QStringLiteral("13900000000"));
    window.findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"))->setText(QStringLiteral("13900299999"));
    window.generate();
    // The list is already full when generate returns: 300,000 numbers, with the range's end at
    // index 299999.
    QCOMPARE(list.count(), 300000);
    QCOMPARE(list.at(299999).number, QStringLiteral("13900299999"));
    QCOMPARE(f.prompt.lastText(), QStringLiteral("恭喜！号码段已生成完毕，共生成 300000 个手机号码。"));
}

void TestNumberGen::windowMarksSegment()
{
    ShellFixture f;
    const QString file = f.data.filePath(QStringLiteral("Communicate.dll"));
    writeSegmentFixture(file);
    RecipientList list;
    Frm_Create_Number window(f.context, list, file);
    auto *cities = window.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    auto *segments = window.findChild<QTreeWidget *>(QStringLiteral("ListView2"));
    // The first city is 常州市 with its 4 segments. TXT_HM shows 4 × 10,000 = 40000 numbers.
    emit cities->itemClicked(cities->topLevelItem(0), 1);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("TXT_MD"))->text(), QStringLiteral("4"));
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("TXT_HM"))->text(), QStringLiteral("40000"));
    QCOMPARE(segments->topLevelItemCount(), 4);
    QTreeWidgetItem *segment = segments->topLevelItem(2);
    // Row 2 in code order is 1391234, unused in the fixture.
    QCOMPARE(segment->text(1), QStringLiteral("1391234xxxx"));
    QCOMPARE(segment->text(4), QStringLiteral("未使用"));
    segments->setCurrentItem(segment);
    // Clicking a segment fills the range from …0000 to …9999 under its seven digits.
    emit segments->itemClicked(segment, 1);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"))->text(), QStringLiteral("13912340000"));
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"))->text(), QStringLiteral("13912349999"));

    // After generating, Yes marks the segment used, in the file too.
    f.prompt.answers = { true };
    window.generate();
    QCOMPARE(list.count(), 10000);
    QCOMPARE(f.prompt.shown.last().text, QStringLiteral("是否将号码段『1391234xxxx』标注为“已使用”"));
    QCOMPARE(segment->text(4), QStringLiteral("已使用"));
    QVERIFY(SegmentCatalog(file).segmentsOfCity(10)->at(2).used);
    // A double click toggles it back.
    emit segments->itemDoubleClicked(segment, 1);
    QCOMPARE(segment->text(4), QStringLiteral("未使用"));
    QVERIFY(!SegmentCatalog(file).segmentsOfCity(10)->at(2).used);
}

void TestNumberGen::filterWindow()
{
    ShellFixture f;
    RecipientList list;
    for (const char *n : { "13912340044", "13900000144", "13912344000" })
        list.addTyped(QString::fromLatin1(n), QString());
    // Row 1 (…0144) is marked sent, so the filter must also correct the sent counter.
    list.setState({ 1 }, RecipientList::Sent);
    {
        // The inner block destroys the window before the list is checked.
        frmFilter window(f.context, list);
        // The first condition starts filled with "44". It removes …0044 and …0144, leaving …4000,
        // and the sent count falls to 0.
        QCOMPARE(window.conditions().first()->text(), QStringLiteral("44"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComFilter")), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
    QCOMPARE(numbersOf(list), QStringList { QStringLiteral("13912344000") });
    QCOMPARE(list.counters().sent, 0);
    QCOMPARE(f.prompt.lastText(), QStringLiteral("筛选过滤已完成！"));

    // All conditions empty: nothing removed, still reported.
    frmFilter empty(f.context, list);
    empty.conditions().first()->clear();
    empty.apply();
    QCOMPARE(list.count(), 1);
    QCOMPARE(f.prompt.count(QStringLiteral("筛选过滤已完成！")), 2);
}

void TestNumberGen::filterLongStoredList()
{
    // A long stored list loses many scattered rows at once: the counts, the number index and the
    // IDs the next save deletes must all follow, whichever way the rows are taken out.
    for (const int size : { 10000, 100000 }) {
        ShellFixture f;
        RecipientList list;
        QList<RecipientList::Row> rows;
        QVector<qint64> ids;
        for (int i = 0; i < size; ++i) {
            RecipientList::Row row;
            row.number = QString::number(13900000000LL + i);
            // Every third row is sent, so the state counters are mixed before the removal.
            row.state = i % 3 == 0 ? RecipientList::Sent : RecipientList::Waiting;
            rows.append(row);
            ids.append(i + 1);
        }
        list.reset(rows);
        // IDs 1 to size mark every row as stored, so each removed row must be recorded for
        // deletion on the next save.
        list.markStored(ids);
        frmFilter window(f.context, list);
        window.apply();
        // The default "44" removes one number per hundred (those ending in 44), which is 100 of
        // 10,000.
        const int removed = size / 100;
        QCOMPARE(list.count(), size - removed);
        QCOMPARE(list.removedIds().size(), removed);
        QVERIFY(!list.contains(QStringLiteral("13900000044")));
        QVERIFY(list.contains(QStringLiteral("13900000045")));
        // Index 44 held …44; after the removal it holds …45, so later rows have shifted down by
        // one.
        QCOMPARE(list.at(44).number, QStringLiteral("13900000045"));
        QCOMPARE(list.counters().total(), qint64(size - removed));
        for (const RecipientList::Row &row : list.rows())
            QVERIFY(!row.number.endsWith(QLatin1String("44")));
    }
}

QTEST_MAIN(TestNumberGen)
#include "tst_numbergen.moc"
