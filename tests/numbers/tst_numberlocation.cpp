/*
 * Tests the phone-number location code against the data file the build ships, and against small
 * files and streams that the tests build themselves. Most tests open a NumberLocator on the
 * shipped file and compare a lookup's status and location fields. SegmentCatalog supplies per-city
 * rows and per-network totals. RegionText splits and varies place names. LocationDataWriter writes
 * one small file twice to check byte equality, and PrefixMap parses a serialized prefix table.
 * Each test opens its own locator or catalog, so no test depends on another's state or on the
 * order they run in.
 */
#include "PrefixMap.h"
#include "core/numbers/LocationDataWriter.h"
#include "core/numbers/NumberLocator.h"
#include "core/numbers/RegionText.h"
#include "core/numbers/SegmentCatalog.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The data file the build generates into the shipped data folder.
QString shippedData()
{
    // An unset SMS_DATA_DIR gives an empty path, which QDir takes as the current directory, so the
    // tests then look for the file relative to where they run.
    return QDir(qEnvironmentVariable("SMS_DATA_DIR")).filePath(NumberLocator::FileName);
}

// A prefix table as libphonenumber's Java data files hold it: a Java object stream whose block
// data is the compact layout (pool of descriptions, prefixes with pool indexes).
QByteArray javaPrefixTable(const QList<std::pair<quint32, quint16>> &entries, const QStringList &pool)
{
    // QDataStream writes big-endian by default. The table starts with a fixed run of leading
    // fields, and the last of them is the pool's entry count.
    QByteArray table;
    QDataStream out(&table, QIODevice::WriteOnly);
    out << quint8(1) << qint32(4) << qint32(2) << qint32(2) << qint32(4) << qint32(5) << qint32(pool.size());
    // Each description is written as its UTF-8 byte length in 16 bits, then the raw bytes with no
    // terminator. For example, 中国移动 is four characters and twelve UTF-8 bytes, so 12 is written
    // and then those twelve bytes.
    for (const QString &text : pool) {
        const QByteArray utf8 = text.toUtf8();
        out << quint16(utf8.size());
        out.writeRawData(utf8.constData(), int(utf8.size()));
    }
    // The entries follow as a 32-bit count, then each prefix as a quint32 and its pool index as a
    // quint16. The index is written as given, which lets the damaged-input data build an index
    // beyond the pool.
    out << qint32(entries.size());
    for (const auto &[prefix, index] : entries)
        out << prefix << index;
    // The result begins with the four fixed stream-header bytes, then one block record: a tag byte
    // and the table's byte count as a 32-bit value, with the table bytes appended as the record's
    // body.
    QByteArray stream = QByteArray::fromHex("aced0005");
    // Append mode places the tag and length after the four header bytes instead of writing over
    // them.
    QDataStream block(&stream, QIODevice::Append);
    block << quint8(0x7a) << quint32(table.size());
    return stream + table;
}

} // namespace

// Each name_data/name slot pair runs the test once per data row, and QFETCH reads that row's
// columns by the names that addColumn gave them.
class TestNumberLocation : public QObject
{
    Q_OBJECT

private slots:
    // Each row expects a seven-digit segment, the first seven digits of the national number.
    // Separators are dropped and a leading 86, +86 or 0086 is stripped, so "+86 139 1234 5678"
    // becomes 13912345678 and yields 1391234. Fewer than seven digits after stripping gives no
    // segment.
    void segmentOf_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("segment"); // 0: none

        QTest::newRow("full number") << "13912345678" << 1391234;
        QTest::newRow("segment alone") << "1391234" << 1391234;
        QTest::newRow("+86 with spaces") << "+86 139 1234 5678" << 1391234;
        QTest::newRow("dashes") << "139-1234-5678" << 1391234;
        QTest::newRow("0086") << "008613912345678" << 1391234;
        QTest::newRow("86 without plus") << "8613912345678" << 1391234;
        QTest::newRow("six digits") << "139123" << 0;
        QTest::newRow("six digits after +86") << "+86 139 123" << 0;
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void segmentOf()
    {
        QFETCH(QString, number);
        QFETCH(int, segment);
        // value_or(0) turns an empty optional into 0, which is why the segment column uses 0 to
        // mean "none".
        QCOMPARE(NumberLocator::segmentOf(number).value_or(0), segment);
    }

    // Rows expect the province as the data names it. A 省 name keeps its suffix. A municipality is
    // both province and sole city, with 市 added if it is missing. An autonomous region is cut to
    // its short name, so 广西壮族自治区 gives 广西. Cities after the province are split on 、, in order,
    // with repeats dropped. Text that matches no province gives an empty province and no cities.
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QStringList>("cities");

        QTest::newRow("province") << "江苏省常州市"
                                  << "江苏省" << QStringList { "常州市" };
        QTest::newRow("four-character province") << "黑龙江省哈尔滨市"
                                                 << "黑龙江省" << QStringList { "哈尔滨市" };
        QTest::newRow("municipality") << "北京市"
                                      << "北京市" << QStringList { "北京市" };
        QTest::newRow("municipality without 市") << "天津"
                                                 << "天津市" << QStringList { "天津市" };
        QTest::newRow("autonomous region") << "新疆塔城地区"
                                           << "新疆" << QStringList { "塔城地区" };
        QTest::newRow("autonomous region, 3 characters") << "内蒙古呼和浩特市"
                                                         << "内蒙古" << QStringList { "呼和浩特市" };
        QTest::newRow("autonomous region, full name") << "广西壮族自治区南宁市"
                                                      << "广西" << QStringList { "南宁市" };
        // Both names start with 广. This row expects the whole province name, not just its first
        // character, to decide the match.
        QTest::newRow("广西 is not 广东") << "广西南宁市"
                                          << "广西" << QStringList { "南宁市" };
        QTest::newRow("shared area code") << "辽宁省沈阳市、铁岭市、抚顺市"
                                          << "辽宁省" << QStringList { "沈阳市", "铁岭市", "抚顺市" };
        QTest::newRow("city named twice") << "湖北省襄樊市、襄樊市"
                                          << "湖北省" << QStringList { "襄樊市" };
        QTest::newRow("unknown") << "Atlantis"
                                 << "" << QStringList {};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, province);
        QFETCH(QStringList, cities);
        // split returns the province and the ordered city list together, so comparing the
        // QStringList checks the order as well as the names.
        const RegionText::Place place = RegionText::split(text);
        QCOMPARE(place.province, province);
        QCOMPARE(place.cities, cities);
    }

    // Values of Debian's libphonenumber 8.12.57, read from its tables.
    void knownSegments_data()
    {
        // Each row lists the province, city, area code and card type expected for the segment that
        // the number reduces to. An empty card type means the segment is located but has no
        // carrier in the data.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expected"); // province, city, area code, card type

        QTest::newRow("1391234") << "13912345678" << QStringList { "江苏省", "常州市", "0519", "中国移动" };
        QTest::newRow("1380013") << "1380013" << QStringList { "北京市", "北京市", "010", "中国移动" };
        QTest::newRow("1300000") << "13000001234" << QStringList { "山东省", "济南市", "0531", "中国联通" };
        QTest::newRow("autonomous region") << "18999751234" << QStringList { "新疆", "塔城地区", "0901", "中国电信" };
        QTest::newRow("municipality spelt without 市")
            << "17726001234" << QStringList { "天津市", "天津市", "022", "中国电信" };
        QTest::newRow("1330000") << "13300000000" << QStringList { "广西", "南宁市", "0771", "中国电信" };
        QTest::newRow("+86 and spaces") << "+86 139 1234 5678"
                                        << QStringList { "江苏省", "常州市", "0519", "中国移动" };
        QTest::newRow("dashes") << "139-1234-5678" << QStringList { "江苏省", "常州市", "0519", "中国移动" };
        // Segment 1349000 is located and has an area code, but it has no card type, so the fourth
        // field is expected to be empty.
        QTest::newRow("no network in the data") << "13490001234" << QStringList { "北京市", "北京市", "010", "" };
    }
    void knownSegments()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, expected);
        NumberLocator locator;
        // If the file can't be read, open returns false and error() holds a message, which is
        // printed so the failure names the cause.
        QVERIFY2(locator.open(shippedData()), qPrintable(locator.error()));
        const NumberLocator::Answer answer = locator.byNumber(number);
        QCOMPARE(answer.status, NumberLocator::Status::Found);
        // The parentheses around the braced list stop its commas from splitting it into extra
        // QCOMPARE macro arguments.
        QCOMPARE((QStringList { answer.location.province, answer.location.city, answer.location.telCode,
                     answer.location.simType }),
            expected);
        QCOMPARE(answer.location.postalCode, QString()); // the source has none
    }

    // Checks three kinds of miss. A well-formed segment the data lacks gives NotFound. A number
    // too short to form a segment gives TooShort rather than NotFound. City or code keys that
    // match nothing give NotFound. The quote inside the city key checks that such text also comes
    // back as a plain NotFound.
    void lookupsThatFindNothing()
    {
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        QCOMPARE(locator.byNumber(QStringLiteral("19900001234")).status, NumberLocator::Status::NotFound);
        QCOMPARE(locator.byNumber(QStringLiteral("139123")).status, NumberLocator::Status::TooShort);
        QCOMPARE(locator.byCity(QStringLiteral("常州'市")).status, NumberLocator::Status::NotFound);
        QCOMPARE(locator.byTelCode(QStringLiteral("0000")).status, NumberLocator::Status::NotFound);
    }

    // byCode chooses byTelCode over byCity. A city name is expected to match with or without its 市
    // or 地区 ending, even with the wrong one, so 深圳地区 finds 深圳市. A code is expected to match with
    // or without its leading 0. A code that several cities share gives the first of them, here 沈阳市
    // for 024.
    void reverse_data()
    {
        QTest::addColumn<bool>("byCode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected"); // province, city, area code

        QTest::newRow("city") << false << "常州市" << QStringList { "江苏省", "常州市", "0519" };
        QTest::newRow("city with a code of its own and a shared one")
            << false << "铁岭市" << QStringList { "辽宁省", "铁岭市", "0410" };
        // The expected code comes from the generator's own table, because the fixed-line data
        // spells this city differently.
        QTest::newRow("city the fixed-line data spells 株州")
            << false << "株洲市" << QStringList { "湖南省", "株洲市", "0731" };
        QTest::newRow("city without 市") << false << "深圳" << QStringList { "广东省", "深圳市", "0755" };
        QTest::newRow("city with 市") << false << "深圳市" << QStringList { "广东省", "深圳市", "0755" };
        QTest::newRow("municipality without 市") << false << "北京" << QStringList { "北京市", "北京市", "010" };
        QTest::newRow("prefecture without 地区") << false << "塔城" << QStringList { "新疆", "塔城地区", "0901" };
        QTest::newRow("typed with 地区 for a 市") << false << "深圳地区" << QStringList { "广东省", "深圳市", "0755" };
        QTest::newRow("area code") << true << "0519" << QStringList { "江苏省", "常州市", "0519" };
        QTest::newRow("area code without its 0") << true << "519" << QStringList { "江苏省", "常州市", "0519" };
        QTest::newRow("shared area code: the first city") << true << "024" << QStringList { "辽宁省", "沈阳市", "024" };
        QTest::newRow("a city's second code") << true << "0999" << QStringList { "新疆", "伊犁哈萨克自治州", "0999" };
    }
    void reverse()
    {
        QFETCH(bool, byCode);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        const NumberLocator::Answer answer = byCode ? locator.byTelCode(key) : locator.byCity(key);
        QCOMPARE(answer.status, NumberLocator::Status::Found);
        QCOMPARE((QStringList { answer.location.province, answer.location.city, answer.location.telCode }), expected);
        // Reverse lookups answer with a place rather than a segment, so no card type is expected.
        QCOMPARE(answer.location.simType, QString());
    }

    // Cities the fixed-line data names otherwise or not at all get their code from the table of
    // the generator; the misspelt row is gone.
    void areaCodesOfCitiesTheSourceMisses_data()
    {
        // Each row names a city that the catalog should hold exactly once, with this code and at
        // least one segment.
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("code");
        QTest::newRow("株洲") << "株洲市"
                              << "0731";
        QTest::newRow("亳州") << "亳州市"
                              << "0558";
        QTest::newRow("贵港") << "贵港市"
                              << "0775";
        QTest::newRow("贺州") << "贺州市"
                              << "0774";
        QTest::newRow("来宾") << "来宾市"
                              << "0772";
        QTest::newRow("崇左") << "崇左市"
                              << "0771";
        QTest::newRow("嘉峪关") << "嘉峪关市"
                                << "0937";
        QTest::newRow("金昌") << "金昌市"
                              << "0935";
        QTest::newRow("潜江") << "潜江市"
                              << "0728";
        QTest::newRow("神农架") << "神农架林区"
                                << "0719";
    }
    void areaCodesOfCitiesTheSourceMisses()
    {
        QFETCH(QString, city);
        QFETCH(QString, code);
        SegmentCatalog catalog(shippedData());
        // The optional is checked before it is read. The misspelt name further down must give a
        // present but empty list rather than no result.
        const auto found = catalog.citiesBy(SegmentCatalog::CityField::Name, city);
        QVERIFY(found);
        // Exactly one row is expected: the generator's code must take the place of the source's
        // row, not sit beside it as a second row.
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first().telCode, code);
        QVERIFY(found->first().segments > 0);
        QVERIFY(catalog.citiesBy(SegmentCatalog::CityField::Name, QStringLiteral("株州市"))->isEmpty());
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        QCOMPARE(locator.byCity(QStringLiteral("株州市")).status, NumberLocator::Status::NotFound);
    }

    // Every city row has its area code and segments, or the generator's log names it.
    void everyCityRowHasACodeOrIsLogged()
    {
        // NUMLOCGEN_LOG is a build-time string macro holding the generator's log path. It serves
        // both as the file name and as the failure message.
        QFile logFile(QStringLiteral(NUMLOCGEN_LOG));
        QVERIFY2(logFile.open(QIODevice::ReadOnly), NUMLOCGEN_LOG);
        QSet<QString> withoutSegments;
        QSet<QString> withoutCode;
        // Each pattern captures the place as the run of non-space characters, in the Province/City
        // form. That is the same key the database loop below builds from each row.
        const QRegularExpression noSegments(QStringLiteral("^numlocgen: city row without segments: (\\S+) \\("));
        const QRegularExpression noCode(QStringLiteral("^numlocgen: city row without area code: (\\S+)$"));
        // The whole log is read at once and split on newlines. Each line is tested against both
        // patterns, so one line can feed either set.
        for (const QString &line : QString::fromUtf8(logFile.readAll()).split(QLatin1Char('\n'))) {
            if (const QRegularExpressionMatch m = noSegments.match(line); m.hasMatch())
                withoutSegments.insert(m.captured(1));
            if (const QRegularExpressionMatch m = noCode.match(line); m.hasMatch())
                withoutCode.insert(m.captured(1));
        }
        // Today's data: only rows of places the mobile data issues nothing in (and cities' further
        // codes); no city lacks a code.
        QVERIFY(withoutCode.isEmpty());
        QVERIFY(!withoutSegments.isEmpty());

        // The named connection keeps this database apart from any default connection. The inner
        // scope destroys db and query before removeDatabase, because Qt warns about removing a
        // connection that is still in use.
        const QString connection = QStringLiteral("shipped-cities");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(shippedData());
            // Opening read-only keeps the test from changing the shipped file or creating it if it
            // is absent.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Returns one row per city: its province name, city name, area code, and a correlated
            // count of its MoveTel rows, which are its segments.
            QVERIFY(query.exec(QStringLiteral("SELECT A.Province_NAME, B.City_NAME, B.City_TelCode,"
                                              " (SELECT COUNT(*) FROM MoveTel C WHERE C.City_ID = B.ID)"
                                              " FROM City B JOIN Province A ON A.ID = B.Province_ID")));
            int rows = 0;
            while (query.next()) {
                ++rows;
                // Builds the log's key, for example 江苏省/常州市, so a city may lack a code or segments
                // only if the log names it.
                const QString name = query.value(0).toString() + QLatin1Char('/') + query.value(1).toString();
                QVERIFY2(!query.value(2).toString().isEmpty() || withoutCode.contains(name), qPrintable(name));
                QVERIFY2(query.value(3).toInt() > 0 || withoutSegments.contains(name), qPrintable(name));
            }
            // A floor on the row count stops an empty or truncated City table from passing the
            // loop with nothing checked.
            QVERIFY(rows > 300);
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // The card type comes from the carrier table, and the network the program shows from it.
    void carriers_data()
    {
        // Each row pairs a card type with the network text derived from it. 中国电信 gives 联通CDMA,
        // 中国联通 gives 联通GSM, 中国移动 gives 移动GSM, and no card type gives empty text.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("simType");
        QTest::addColumn<QString>("network");
        QTest::newRow("189") << "18900001234"
                             << "中国电信"
                             << "联通CDMA";
        QTest::newRow("133") << "13300000000"
                             << "中国电信"
                             << "联通CDMA";
        QTest::newRow("153") << "15300001234"
                             << "中国电信"
                             << "联通CDMA";
        QTest::newRow("177") << "17700001234"
                             << "中国电信"
                             << "联通CDMA";
        QTest::newRow("130") << "13000001234"
                             << "中国联通"
                             << "联通GSM";
        QTest::newRow("155") << "15500001234"
                             << "中国联通"
                             << "联通GSM";
        QTest::newRow("186") << "18600001234"
                             << "中国联通"
                             << "联通GSM";
        QTest::newRow("139") << "13912345678"
                             << "中国移动"
                             << "移动GSM";
        QTest::newRow("188") << "18800001234"
                             << "中国移动"
                             << "移动GSM";
        QTest::newRow("no carrier in the data") << "13490001234"
                                                << ""
                                                << "";
    }
    void carriers()
    {
        QFETCH(QString, number);
        QFETCH(QString, simType);
        QFETCH(QString, network);
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        const NumberLocator::Answer answer = locator.byNumber(number);
        QCOMPARE(answer.status, NumberLocator::Status::Found);
        QCOMPARE(answer.location.simType, simType);
        // networkOf maps the card type to a network value and networkText maps that value to
        // display text; the two are chained here as the program uses them.
        QCOMPARE(SegmentCatalog::networkText(SegmentCatalog::networkOf(simType)), network);
    }

    // The generator's header: segments per carrier, 15x/17x/18x included.
    void networkCountsFollowCarriers()
    {
        SegmentCatalog catalog(shippedData());
        // networkCounts gives segment totals per network from the catalog. locator.counts() below
        // counts every segment, whether it has a carrier or not.
        const SegmentCatalog::NetworkCounts counts = catalog.networkCounts();
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        // The three network totals must sum to this figure less the segments that have no carrier,
        // so a segment counted twice or dropped shows up as a mismatch.
        const qint64 total = locator.counts().segments;
        // Every segment with a carrier is counted once: 1000 of the data have none.
        QCOMPARE(counts.mobileGsm + counts.unicomGsm + counts.unicomCdma, total - 1000);
        // Far more than 133 alone and 130–132 alone (under 10,000 and 30,000): the carriers'
        // later ranges count too.
        QVERIFY2(counts.unicomCdma > 50000, qPrintable(QString::number(counts.unicomCdma)));
        QVERIFY2(counts.unicomGsm > 80000, qPrintable(QString::number(counts.unicomGsm)));
    }

    void nameForms()
    {
        // The surrounding spaces check that the input is trimmed: the first form must be the
        // trimmed name, and the list length must equal NameFormCount.
        const QStringList forms = RegionText::nameForms(QStringLiteral(" 深圳市 "));
        QCOMPARE(forms.size(), RegionText::NameFormCount);
        QCOMPARE(forms.first(), QStringLiteral("深圳市"));
        QVERIFY(forms.contains(QStringLiteral("深圳")));
        // Forms work in both directions: a long ending is cut, so 内蒙古自治区 gives 内蒙古, and a bare
        // stem gains one, so 海南 gives 海南省.
        QVERIFY(RegionText::nameForms(QStringLiteral("内蒙古自治区")).contains(QStringLiteral("内蒙古")));
        QVERIFY(RegionText::nameForms(QStringLiteral("海南")).contains(QStringLiteral("海南省")));
        // An ending alone is no stem: "市" is not searched as "" or "省".
        const QStringList ending = RegionText::nameForms(QStringLiteral("市"));
        QVERIFY(!ending.contains(QString()));
        QVERIFY(!ending.contains(QStringLiteral("省")));
    }

    void counts()
    {
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        const NumberLocator::Counts counts = locator.counts();
        // Every segment from 130 to 199 that the tables place; the window states this number.
        QVERIFY2(counts.segments > 300000, qPrintable(QString::number(counts.segments)));
        // City and area-code counts above 300 show that the City table and its codes were filled,
        // not only the segments.
        QVERIFY(counts.cities > 300);
        QVERIFY(counts.areaCodes > 300);
    }

    void missingOrForeignFileReported()
    {
        // The temporary directory is removed when it goes out of scope, and the path inside it
        // does not exist yet.
        QTemporaryDir dir;
        const QString missing = dir.filePath(NumberLocator::FileName);
        NumberLocator locator;
        QVERIFY(!locator.open(missing));
        QVERIFY2(locator.error().contains(missing), qPrintable(locator.error()));
        // After a failed open, every lookup answers Unavailable rather than NotFound, so a missing
        // file can be told apart from a missing number.
        QCOMPARE(locator.byNumber(QStringLiteral("13912345678")).status, NumberLocator::Status::Unavailable);
        QCOMPARE(locator.byCity(QStringLiteral("常州市")).status, NumberLocator::Status::Unavailable);
        QVERIFY(!QFile::exists(missing)); // opening did not create an empty database

        // A plain text file exists but is not a database. Opening the same locator again must fail
        // as well and leave its lookups Unavailable.
        QFile text(missing);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database\n");
        text.close();
        QVERIFY(!locator.open(missing));
        QVERIFY(!locator.error().isEmpty());
        QCOMPARE(locator.byNumber(QStringLiteral("13912345678")).status, NumberLocator::Status::Unavailable);
    }

    // The file is rebuilt at every clean build: the same rows must give the same bytes.
    void writerIsReproducible()
    {
        QTemporaryDir dir;
        QByteArray first;
        for (int round = 0; round < 2; ++round) {
            // Each round writes its own file in the same directory, so the second write cannot
            // reuse the first file's content.
            const QString path = dir.filePath(QStringLiteral("run%1.dll").arg(round));
            {
                // The writer is scoped so that it is destroyed before its file is read back.
                LocationDataWriter writer;
                QVERIFY2(writer.create(path), qPrintable(writer.error()));
                QVERIFY(writer.addProvince(1, QStringLiteral("江苏省")));
                QVERIFY(writer.addCity(1, 1, QStringLiteral("常州市"), QStringLiteral("0519")));
                // The second segment passes 2 and 0 as its last two arguments. City 2 was added
                // without a code and no card type 0 was added, so its lookup below expects both
                // fields empty.
                QVERIFY(writer.addCity(2, 1, QStringLiteral("无码市"), QString()));
                QVERIFY(writer.addSimType(1, QStringLiteral("中国移动")));
                QVERIFY(writer.addSegment(1, 1391234, 1, 1));
                QVERIFY(writer.addSegment(2, 1391235, 2, 0));
                QVERIFY2(writer.finish(), qPrintable(writer.error()));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Round 0 keeps its bytes and round 1 must match them exactly, so anything in the
            // output that changes between runs fails here.
            if (round == 0)
                first = bytes;
            else
                QVERIFY(bytes == first);
        }
        NumberLocator locator;
        QVERIFY(locator.open(dir.filePath(QStringLiteral("run1.dll"))));
        // bySegment takes the seven-digit segment directly, bypassing the parsing of a full
        // number.
        const NumberLocator::Answer noNetwork = locator.bySegment(1391235);
        QCOMPARE(noNetwork.status, NumberLocator::Status::Found);
        QCOMPARE(noNetwork.location.telCode, QString());
        QCOMPARE(noNetwork.location.simType, QString());
    }

    void prefixTableLongestPrefix()
    {
        // 8615 and 86150 both match numbers starting 86150. For example, 861501234 matches 8615
        // (index 1, 中国移动) and 86150 (index 0, 中国电信) and must yield 中国电信. 861511234 matches only
        // 8615, and 861401234 matches no prefix, so it yields an empty string.
        const QByteArray stream = javaPrefixTable({ { 8615, 1 }, { 86150, 0 }, { 86130, 2 } },
            { QStringLiteral("中国电信"), QStringLiteral("中国移动"), QStringLiteral("中国联通") });
        QString error;
        // On failure, parse returns an empty optional and fills error, which is printed if this
        // check fails.
        const std::optional<PrefixMap> map = PrefixMap::parse(stream, &error);
        QVERIFY2(map, qPrintable(error));
        QCOMPARE(map->lookup(QStringLiteral("861501234")), QStringLiteral("中国电信")); // the longer prefix
        QCOMPARE(map->lookup(QStringLiteral("861511234")), QStringLiteral("中国移动"));
        QCOMPARE(map->lookup(QStringLiteral("861301234")), QStringLiteral("中国联通"));
        QCOMPARE(map->lookup(QStringLiteral("861401234")), QString());
    }

    void prefixTableDamaged_data()
    {
        // Each damaged case starts from one well-formed stream. Cutting three bytes ends it inside
        // the six-byte entry, and dropping four bytes removes the stream header. Index 1 into a
        // one-entry pool points beyond the pool.
        const QByteArray good = javaPrefixTable({ { 8615, 0 } }, { QStringLiteral("中国移动") });
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << good.left(good.size() - 3);
        QTest::newRow("no stream header") << good.mid(4);
        QTest::newRow("index past the pool") << javaPrefixTable({ { 8615, 1 } }, { QStringLiteral("中国移动") });
        QTest::newRow("empty") << QByteArray();
    }
    void prefixTableDamaged()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        // Every case must fail and leave a message, so empty input is reported as an error rather
        // than read as an empty map.
        QVERIFY(!PrefixMap::parse(bytes, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Runs the tests with a non-GUI application object, since none of them shows a window.
QTEST_GUILESS_MAIN(TestNumberLocation)
#include "tst_numberlocation.moc"
