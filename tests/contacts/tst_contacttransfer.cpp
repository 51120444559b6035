/*
 * Tests for moving contacts in and out of the book: CSV and .xlsx reading, header-to-column
 * mapping, value conversion, ContactImporter's import rules and duplicate policies, and reading
 * the old address book through Jet4Table and OldBookMapping, plus the .xlsx export. Most import
 * tests run the same path: decode and parse the bytes, map the header with
 * ContactImportFields::autoMap, turn each record into a field map, then hand the list to
 * ContactImporter for one target directory. The pinyin table is loaded once in initTestCase, and
 * each test gets a fresh database from init(). Results are read back with raw SQL, so schema
 * column names matter.
 */
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/base/Gbk.h"
#include "core/base/TextFileDecoder.h"
#include "core/compose/RecipientFiles.h"
#include "core/contacts/ContactImportFields.h"
#include "core/contacts/ContactImporter.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/ContactXlsxExport.h"
#include "core/contacts/CsvReader.h"
#include "core/contacts/Jet4Table.h"
#include "core/contacts/OldBookMapping.h"
#include "core/contacts/XlsxImportReader.h"
#include "core/contacts/cHztoSM.h"
#include "core/store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>
#include <minizip/zip.h>

using Outcome = ContactImporter::Outcome;
using Policy = ContactImporter::DuplicatePolicy;
using Cell = Jet4Table::Cell;

namespace {

// The operator the imports and exports act for. Contacts made private during import get this value
// in Personally.
constexpr qint64 Me = 2;

// The sample Access database shipped with the sources, which is needed by the Jet4Table tests.
QString fixture()
{
    return QDir(qEnvironmentVariable("SMS_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/contacts/data/DateTestDatabase.mdb"));
}

// Builds a text cell, the form Jet4Table uses for string columns.
Cell text(const QString &t)
{
    return { Cell::Kind::Text, t, 0 };
}

// Builds a date cell that holds a count of days and no text.
Cell days(double d)
{
    return { Cell::Kind::Days, QString(), d };
}

} // namespace

class TestContactTransfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDataFolder> m_folder;
    QSqlDatabase m_db;
    // Loaded once in initTestCase and shared by every importer the tests create, since each
    // importer takes it by reference in its constructor.
    cHztoSM m_pinyin;

    // Every record of a CSV text mapped by the header, imported into `directory`.
    ContactImporter::Summary importCsv(const QByteArray &bytes, qint64 directory = 0, Policy policy = Policy::Skip)
    {
        // The first parsed row is the header and the rest are records. Empty input gives an empty
        // header and no records.
        QList<QStringList> rows = CsvReader::parse(CsvReader::decode(bytes));
        const QStringList header = rows.isEmpty() ? QStringList() : rows.takeFirst();
        return importRecords(header, rows, directory, policy);
    }

    ContactImporter::Summary importRecords(const QStringList &header, const QList<QStringList> &records,
        qint64 directory = 0, Policy policy = Policy::Skip)
    {
        // mapping is indexed by target column, and each value is a header position, or -1 when
        // that column is unmapped.
        const QList<int> mapping = ContactImportFields::autoMap(header);
        QList<QVariantMap> contacts;
        for (const QStringList &r : records)
            contacts << ContactImportFields::recordFields(r, mapping);
        ContactImporter importer(m_db, m_pinyin, Me);
        importer.setDuplicatePolicy(policy);
        return importer.importContacts(contacts, directory);
    }

    QVariantMap contactNamed(const QString &name)
    {
        QSqlQuery q(m_db);
        // UNIT_list = 0 keeps the lookup to contact rows, so a directory with the same name is
        // never returned.
        q.prepare(QStringLiteral("SELECT * FROM Linker_Info WHERE Link_men = ? AND UNIT_list = 0"));
        q.addBindValue(name);
        QVariantMap row;
        // Under the names the program gives the columns (PostgreSQL reports them in lower case).
        QHash<QString, QString> names;
        for (const QString &name : Schema::contactColumns())
            names.insert(name.toLower(), name);
        // Unknown field names map to an empty key, and a missing row gives an empty map, so
        // value() on the result returns an invalid QVariant.
        if (q.exec() && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(names.value(q.record().fieldName(i).toLower()), q.value(i));
        return row;
    }

    int contactCount()
    {
        return TestSql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM Linker_Info WHERE UNIT_list = 0")).toInt();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder->filePath(name);
        QFile f(path);
        // A failed open or a short write returns an empty path, which the callers' read() then
        // fails on.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // A workbook of the given parts (name → content), the smallest an .xlsx reader accepts.
    QString writeWorkbook(const QString &name, const QList<std::pair<QString, QByteArray>> &parts)
    {
        const QString path = m_folder->filePath(name);
        // APPEND_STATUS_CREATE makes a new archive at the path. Every part is deflated and added
        // under its given name.
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        if (!zip)
            return QString();
        for (const auto &[part, content] : parts) {
            zip_fileinfo info {};
            if (zipOpenNewFileInZip64(zip, part.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                    != ZIP_OK
                || zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) != ZIP_OK
                || zipCloseFileInZip(zip) != ZIP_OK) {
                // The archive is closed even on failure, so the handle is not left open, before
                // the empty path signals the error.
                zipClose(zip, nullptr);
                return QString();
            }
        }
        // The path is returned only if the final close succeeds, because only then is the archive
        // complete.
        return zipClose(zip, nullptr) == ZIP_OK ? path : QString();
    }

    // Joins each record's fields with '|', so that whole records can be compared as single strings
    // in QCOMPARE.
    static QStringList joined(const QList<QStringList> &records)
    {
        QStringList out;
        for (const QStringList &r : records)
            out << r.join(QLatin1Char('|'));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pinyin.LoadLibFile(
            QDir(qEnvironmentVariable("SMS_SOURCE_DIR")).filePath(QStringLiteral("data/SMb.dll"))));
    }

    void init()
    {
        m_folder = std::make_unique<TestDataFolder>();
        m_db = m_folder->openDatabase();
        QVERIFY(m_db.isOpen());
    }

    void cleanup()
    {
        // The handle is dropped before the folder, so the database is no longer referenced when
        // the folder is removed.
        m_db = QSqlDatabase();
        m_folder.reset();
    }

    // Quoted commas, line breaks and doubled quotes survive in the header and the records, in
    // GBK, in UTF-8 with a byte-order mark and in UTF-8 without one.
    void csvQuoting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        // The header's second field holds a quoted comma. The first record holds a line break, a
        // comma and doubled quotes. The second ends in an empty field. Line ends mix CRLF and LF,
        // and the last line has none.
        const QString text = QStringLiteral(
            "姓名,\"备注,说明\"\r\n\"张三\",\"第一行\n第二行, 还有\"\"引号\"\"\"\r\n李四,\r\n王五,\"a\"\"b\"");
        QTest::newRow("gbk") << Gbk::encode(text) << QStringLiteral("GBK");
        QTest::newRow("utf-8 bom") << (QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8()) << QStringLiteral("UTF-8");
        QTest::newRow("utf-8") << text.toUtf8() << QStringLiteral("UTF-8");
    }

    void csvQuoting()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QString seen;
        // decode reports the name of the encoding it chose through the pointer: "UTF-8" both with
        // and without the BOM.
        const QList<QStringList> rows = CsvReader::parse(CsvReader::decode(bytes, &seen));
        QCOMPARE(seen, encoding);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QStringList { QStringLiteral("姓名"), QStringLiteral("备注,说明") }));
        QCOMPARE(rows.at(1), (QStringList { QStringLiteral("张三"), QStringLiteral("第一行\n第二行, 还有\"引号\"") }));
        // A trailing comma yields an empty last field, not a shorter record.
        QCOMPARE(rows.at(2), (QStringList { QStringLiteral("李四"), QString() }));
        QCOMPARE(rows.at(3), (QStringList { QStringLiteral("王五"), QStringLiteral("a\"b") }));
    }

    void csvFile()
    {
        const QString path = m_folder->filePath(QStringLiteral("in.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Gbk::encode(QStringLiteral("姓名,手机\n张三,13900000001\n")));
        f.close();
        CsvReader reader;
        QVERIFY(reader.read(path));
        QCOMPARE(reader.table().header, (QStringList { QStringLiteral("姓名"), QStringLiteral("手机") }));
        QCOMPARE(reader.table().records.size(), 1);
        // A missing file makes read() fail and leaves a non-empty error text.
        QVERIFY(!reader.read(m_folder->filePath(QStringLiteral("missing.csv"))));
        QVERIFY(!reader.error().isEmpty());
    }

    // A quote that never closes: the records before its line are read, the ones from it on wait
    // apart, read with that quote as plain text, for the operator to take or leave. A quote closed
    // on a later line is no fault.
    void csvUnclosedQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("after");
        const QStringList header { QStringLiteral("姓名|手机") };
        QTest::newRow("in a record") << QStringLiteral("姓名,手机\n张三,139\n\"李四,138\n王五,137\n") << 3 << header
                                     << QStringList { QStringLiteral("张三|139") }
                                     << QStringList { QStringLiteral("\"李四|138"), QStringLiteral("王五|137") };
        QTest::newRow("last field, CRLF")
            << QStringLiteral("姓名,手机\r\n张三,139\r\n李四,\"138\r\n") << 3 << header
            << QStringList { QStringLiteral("张三|139") } << QStringList { QStringLiteral("李四|\"138") };
        QTest::newRow("in the header") << QStringLiteral("\"姓名,手机\n张三,139\n") << 1
                                       << QStringList { QStringLiteral("\"姓名|手机") } << QStringList()
                                       << QStringList { QStringLiteral("张三|139") };
        // "" inside an open quote is a quote character, not its end.
        QTest::newRow("doubled quotes do not close")
            << QStringLiteral("姓名,手机\n\"张三,139\n李四,a\"\"b\n") << 2 << header << QStringList()
            << QStringList { QStringLiteral("\"张三|139"), QStringLiteral("李四|a\"\"b") };
        QTest::newRow("closed on a later line")
            << QStringLiteral("姓名,手机\n张三,\"1\n39\"\n李四,138\n") << 0 << header
            << QStringList { QStringLiteral("张三|1\n39"), QStringLiteral("李四|138") } << QStringList();
    }

    void csvUnclosedQuote()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QStringList, header);
        QFETCH(QStringList, records);
        QFETCH(QStringList, after);
        CsvReader reader;
        QVERIFY(reader.read(writeFile(QStringLiteral("quote.csv"), Gbk::encode(text))));
        QCOMPARE(reader.table().unclosedQuoteLine, line);
        QCOMPARE(QStringList { reader.table().header.join(QLatin1Char('|')) }, header);
        QCOMPARE(joined(reader.table().records), records);
        QCOMPARE(joined(reader.table().recordsAfterFault), after);
    }

    // A byte-order mark decides the encoding of every user text file: the CSV reader and the
    // recipient list read the same text from each.
    void textFileEncodings_data()
    {
        QTest::addColumn<QString>("encoding");
        for (const char *name : { "UTF-16LE", "UTF-16BE", "UTF-8 BOM", "UTF-8", "GBK" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void textFileEncodings()
    {
        QFETCH(QString, encoding);
        // Builds the test text in each encoding by hand: GBK, UTF-8 with or without a BOM, and
        // UTF-16 with its BOM. For UTF-16 each code unit is split into high and low bytes and
        // written in the order the BOM announces.
        const auto encode = [&](const QString &text) {
            if (encoding == u"GBK")
                return Gbk::encode(text);
            if (encoding.startsWith(u"UTF-8"))
                return (encoding.endsWith(u"BOM") ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
            const bool little = encoding == u"UTF-16LE";
            QByteArray out = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
            for (const QChar c : text) {
                const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
                out.append(little ? lo : hi).append(little ? hi : lo);
            }
            return out;
        };
        CsvReader reader;
        QVERIFY(reader.read(
            writeFile(QStringLiteral("enc.csv"), encode(QStringLiteral("姓名,手机\r\n张三,13900000001\r\n")))));
        // The reported encoding drops the " BOM" suffix, so both UTF-8 variants must report
        // "UTF-8".
        QCOMPARE(reader.table().encoding, encoding.section(QLatin1Char(' '), 0, 0));
        QCOMPARE(reader.table().header, (QStringList { QStringLiteral("姓名"), QStringLiteral("手机") }));
        QCOMPARE(joined(reader.table().records), QStringList { QStringLiteral("张三|13900000001") });

        // The same bytes are read by the recipient-list parser, which must find both numbers, the
        // +86 one included, and skip none.
        const RecipientFiles::Import list
            = RecipientFiles::parseText(encode(QStringLiteral("13900000001\r\n+8613900000002\r\n")));
        QCOMPARE(list.rows.size(), 2);
        QCOMPARE(list.rows.at(0).number, QStringLiteral("13900000001"));
        QCOMPARE(list.skipped, 0);
    }

    // A cell that refers to a shared string the workbook does not hold makes the workbook
    // damaged: refused, never read as an empty cell.
    void xlsxSharedStrings_data()
    {
        QTest::addColumn<bool>("withStrings");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<bool>("readable");
        // The workbook's shared strings hold two entries, so index 1 is the last valid one and
        // index 2 is out of range.
        QTest::newRow("in range") << true << QByteArray("<c r=\"A2\" t=\"s\"><v>1</v></c>") << true;
        // A plain numeric cell needs no shared strings, so a workbook without that part is still
        // readable.
        QTest::newRow("numbers only, no strings") << false << QByteArray("<c r=\"A2\"><v>13900000001</v></c>") << true;
        QTest::newRow("out of range") << true << QByteArray("<c r=\"A2\" t=\"s\"><v>2</v></c>") << false;
        QTest::newRow("negative") << true << QByteArray("<c r=\"A2\" t=\"s\"><v>-1</v></c>") << false;
        QTest::newRow("not a number") << true << QByteArray("<c r=\"A2\" t=\"s\"><v>x</v></c>") << false;
        QTest::newRow("strings missing") << false << QByteArray("<c r=\"A2\" t=\"s\"><v>0</v></c>") << false;
    }

    void xlsxSharedStrings()
    {
        QFETCH(bool, withStrings);
        QFETCH(QByteArray, cell);
        QFETCH(bool, readable);
        // A workbook part, one sheet with an inline-string header A1, and a row 2 holding the cell
        // under test.
        QList<std::pair<QString, QByteArray>> parts {
            { QStringLiteral("xl/workbook.xml"), "<workbook/>" },
            { QStringLiteral("xl/worksheets/sheet1.xml"),
                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>"
                "<row r=\"2\">"
                    + cell + "</row></sheetData></worksheet>" },
        };
        if (withStrings)
            parts.append(
                { QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>张三</t></si><si><t>李四</t></si></sst>" });
        const QString file = writeWorkbook(QStringLiteral("book.xlsx"), parts);
        QVERIFY(!file.isEmpty());
        XlsxImportReader reader;
        QCOMPARE(reader.read(file), readable);
        if (readable) {
            QCOMPARE(reader.table().header, QStringList { QStringLiteral("姓名") });
            QCOMPARE(reader.table().records.size(), 1);
            QVERIFY(!reader.table().records.first().first().isEmpty());
        } else {
            // The error must carry the damage message together with the cell reference A2, and no
            // records are kept.
            QVERIFY2(reader.error().contains(QStringLiteral("已损坏")), qPrintable(reader.error()));
            QVERIFY(reader.error().contains(QStringLiteral("A2")));
            QVERIFY(reader.table().records.isEmpty());
        }
    }

    // Fields are taken by position: two fields with the same name map to what each one is.
    void mappingByPosition()
    {
        const QStringList header { QStringLiteral("备注"), QStringLiteral("姓名"), QStringLiteral("备注"),
            QStringLiteral(" 手机 "), QStringLiteral("Yehu_Unit") };
        // Header fields are trimmed before matching, and a schema column name such as Yehu_Unit is
        // recognized as it stands.
        const QList<int> mapping = ContactImportFields::autoMap(header);
        // Returns the header position mapped to a schema column, or -1 when that column is
        // unmapped.
        const auto at = [&](const char *column) {
            return mapping.at(ContactImportFields::indexOfColumn(QString::fromLatin1(column)));
        };
        QCOMPARE(at("Link_men"), 1);
        QCOMPARE(at("Remark"), 0); // the first 备注; the second is left for the operator
        QCOMPARE(at("Link_Tel"), 3);
        QCOMPARE(at("Yehu_Unit"), 4);
        QCOMPARE(at("Email1"), -1);

        // A record shorter than the header leaves the missing fields out.
        const QVariantMap fields
            = ContactImportFields::recordFields({ QStringLiteral("r"), QStringLiteral("张三") }, mapping);
        QCOMPARE(fields.value(QStringLiteral("Link_men")).toString(), QStringLiteral("张三"));
        QCOMPARE(fields.value(QStringLiteral("Remark")).toString(), QStringLiteral("r"));
        QVERIFY(!fields.contains(QStringLiteral("Link_Tel")));
    }

    void valueConversion_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QDate>("date");
        // sexCode maps 男 to 0 and 女 to 1, and a digit gives its own value. Any other text, 未知
        // included, gives 2. parseDate accepts ISO, slashes, a trailing time and the compact
        // yyyyMMdd form.
        QTest::newRow("男, iso date") << QStringLiteral("男") << 0 << QStringLiteral("1980-05-07") << QDate(1980, 5, 7);
        QTest::newRow("女, slashes") << QStringLiteral("女") << 1 << QStringLiteral("1980/5/7") << QDate(1980, 5, 7);
        QTest::newRow("digit, with time")
            << QStringLiteral("1") << 1 << QStringLiteral("1980-05-07 00:00:00") << QDate(1980, 5, 7);
        QTest::newRow("text, compact") << QStringLiteral("male") << 2 << QStringLiteral("19800507")
                                       << QDate(1980, 5, 7);
        QTest::newRow("未知, no date") << QStringLiteral("未知") << 2 << QStringLiteral("下周") << QDate();
        // February 30 does not exist and gives a null date, not a date moved to March.
        QTest::newRow("impossible date") << QStringLiteral("2") << 2 << QStringLiteral("1980-02-30") << QDate();
    }

    void valueConversion()
    {
        QFETCH(QString, sex);
        QFETCH(int, code);
        QFETCH(QString, birthday);
        QFETCH(QDate, date);
        QCOMPARE(ContactImportFields::sexCode(sex), code);
        QCOMPARE(ContactImportFields::parseDate(birthday), date);
    }

    // The rules of one import: root for a missing directory, unknown sex when unmapped, records
    // without name and unit skipped, initials and display name per record, unreadable date NULL.
    void importRules()
    {
        // The third record has neither name nor unit and is skipped. The fourth has only a unit,
        // which contains a quote, and is imported anyway.
        const QByteArray csv = Gbk::encode(QStringLiteral("姓名,手机,家庭所在城市,单位名称,生日\n"
                                                          "张三,13900000001,北京,,1980-05-07\n"
                                                          "李四,13900000002,,,不详\n"
                                                          ",,上海,,\n"
                                                          ",13900000003,,研发'部,\n"));
        // Directory 999 does not exist, so every record must land at the root (UNIT_Relative 0)
        // and the import must not fail.
        const ContactImporter::Summary s = importCsv(csv, 999);
        QCOMPARE(s.outcome, Outcome::Imported);
        QCOMPARE(s.imported, 3);
        QCOMPARE(s.skipped, 1);

        const QVariantMap zhang = contactNamed(QStringLiteral("张三"));
        QCOMPARE(zhang.value(QStringLiteral("UNIT_Relative")).toLongLong(), 0);
        // No column was mapped to sex, so the importer writes UnknownSex.
        // ContactTables::addContact defaults to Male instead.
        QCOMPARE(zhang.value(QStringLiteral("Sex")).toInt(), int(ContactTables::UnknownSex));
        QCOMPARE(zhang.value(QStringLiteral("Link_View")).toString(), QStringLiteral("张三"));
        QCOMPARE(zhang.value(QStringLiteral("Link_men_PY")).toString(), QStringLiteral("ZS"));
        QCOMPARE(zhang.value(QStringLiteral("Adress_City_PY")).toString(), QStringLiteral("BJ"));
        QCOMPARE(zhang.value(QStringLiteral("Birthday")).toString(), QStringLiteral("1980-05-07"));
        QCOMPARE(zhang.value(QStringLiteral("Personally")).toLongLong(), 0);

        const QVariantMap li = contactNamed(QStringLiteral("李四"));
        QVERIFY(li.value(QStringLiteral("Adress_City")).isNull());
        QVERIFY(li.value(QStringLiteral("Adress_City_PY")).isNull()); // not carried from 张三
        QCOMPARE(li.value(QStringLiteral("Link_men_PY")).toString(), QStringLiteral("LS"));
        // "不详" cannot be parsed as a date and is stored as NULL.
        QVERIFY(li.value(QStringLiteral("Birthday")).isNull());

        // Only a unit: stored exactly, shown by its unit.
        QCOMPARE(TestSql::scalar(m_db, QStringLiteral("SELECT Link_View FROM Linker_Info WHERE Link_Tel = ?"),
                     { QStringLiteral("13900000003") })
                     .toString(),
            QStringLiteral("研发'部"));
    }

    void importIntoDirectory()
    {
        // A real directory is made first so that the import has a valid target. The header
        // "Link_men" is matched by its column name.
        const qint64 dir = ContactTables(m_db).addDirectory(0, QStringLiteral("客户"), Me);
        QVERIFY(dir > 0);
        QCOMPARE(importCsv("Link_men\nAnn\n", dir).imported, 1);
        QCOMPARE(contactNamed(QStringLiteral("Ann")).value(QStringLiteral("UNIT_Relative")).toLongLong(), dir);
    }

    // A NUL byte in a file's name (a PostgreSQL column refuses U+0000) is stored as U+FFFD, and
    // the rest of the import goes in.
    void nulInNameIsReplaced()
    {
        QByteArray csv("Link_men,Link_Tel\nA");
        csv += '\0';
        csv += "B,13912345678\nCarl,13012345678\n";
        const ContactImporter::Summary s = importCsv(csv);
        QVERIFY2(s.outcome == Outcome::Imported, qPrintable(s.error));
        QCOMPARE(s.imported, 2);
        QCOMPARE(contactNamed(QStringLiteral("A\uFFFDB")).value(QStringLiteral("Link_Tel")).toString(),
            QStringLiteral("13912345678"));
    }

    void noRecords()
    {
        // The only record has a phone but neither name nor unit, so it is skipped and the outcome
        // is NoRecords rather than Imported with zero rows.
        const ContactImporter::Summary s = importCsv(Gbk::encode(QStringLiteral("姓名,手机\n,139\n")));
        QCOMPARE(s.outcome, Outcome::NoRecords);
        QCOMPARE(s.skipped, 1);
        QCOMPARE(contactCount(), 0);
    }

    // A failing insert is a failure, not "no records", and leaves nothing behind.
    void failedInsert()
    {
        // Installs a trigger named "refuse" that rejects any inserted row named 'bad'. The good
        // row before it is inserted first, and the count of 0 shows it was rolled back as well.
        QVERIFY(TestSql::refuse(m_db, QStringLiteral("refuse"), QStringLiteral("AFTER INSERT ON Linker_Info"),
            QStringLiteral("NEW.Link_men = 'bad'")));
        const ContactImporter::Summary s = importCsv("Link_men\ngood\nbad\n");
        QCOMPARE(s.outcome, Outcome::Failed);
        // The error text passes on the refusal reported by the database.
        QVERIFY(s.error.contains(QStringLiteral("refused")));
        QCOMPARE(contactCount(), 0);
    }

    void cancelLeavesNothing()
    {
        QList<QVariantMap> contacts;
        // Three batches of rows, so the cancel answered at the second check comes while work
        // remains. No row of the work done so far may survive.
        for (int i = 0; i < 3 * ContactImporter::BatchSize; ++i)
            contacts << QVariantMap { { QStringLiteral("Link_men"), QStringLiteral("c%1").arg(i) } };
        ContactImporter importer(m_db, m_pinyin, Me);
        int asked = 0;
        importer.setCancelCheck([&] { return ++asked == 2; });
        QCOMPARE(importer.importContacts(contacts, 0).outcome, Outcome::Cancelled);
        QCOMPARE(contactCount(), 0);
    }

    void duplicates_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("remarkOfOld");
        // Per policy: the expected imported and updated counts, the contact total before adding
        // the hidden one, and the old contact's remark afterwards. For example, Update rewrites
        // Old's remark to "new" and imports only "Other".
        QTest::newRow("skip") << int(Policy::Skip) << 1 << 0 << 2 << QStringLiteral("old");
        QTest::newRow("update") << int(Policy::Update) << 1 << 1 << 2 << QStringLiteral("new");
        QTest::newRow("keep both") << int(Policy::KeepBoth) << 2 << 0 << 3 << QStringLiteral("old");
    }

    void duplicates()
    {
        QFETCH(int, policy);
        QFETCH(int, imported);
        QFETCH(int, updated);
        QFETCH(int, contacts);
        QFETCH(QString, remarkOfOld);
        ContactTables tables(m_db);
        const qint64 old = tables.addContact({ { QStringLiteral("Link_men"), QStringLiteral("Old") },
            { QStringLiteral("Link_Tel"), QStringLiteral("139") },
            { QStringLiteral("Remark"), QStringLiteral("old") } });
        // Another operator's private contact with the same number as the second record is not seen.
        tables.addContact({ { QStringLiteral("Link_men"), QStringLiteral("Hidden") },
            { QStringLiteral("Link_Tel"), QStringLiteral("138") }, { QStringLiteral("Personally"), 77 } });
        const ContactImporter::Summary s
            = importCsv("Link_men,Link_Tel,Remark\nNew,139,new\nOther,138,x\n", 0, Policy(policy));
        QCOMPARE(s.outcome, Outcome::Imported);
        QCOMPARE(s.duplicates, 1);
        QCOMPARE(s.imported, imported);
        QCOMPARE(s.updated, updated);
        // The +1 is the hidden contact, which stays in the table under every policy.
        QCOMPARE(contactCount(), contacts + 1);
        QCOMPARE(tables.row(old).value(QStringLiteral("Remark")).toString(), remarkOfOld);
        // Even under Update, the old contact's directory is kept, because the import targets the
        // root anyway.
        QCOMPARE(tables.row(old).value(QStringLiteral("UNIT_Relative")).toLongLong(), 0);
    }

    void jet4Fixture()
    {
        Jet4Table table;
        // Jet4Table reads the .mdb through the external dump program whose path the build supplies
        // as JET4DUMP_PROGRAM.
        table.setProgram(QStringLiteral(JET4DUMP_PROGRAM));
        QCOMPARE(table.read(fixture(), QStringLiteral("DateTest")), Jet4Table::Status::Read);
        QCOMPARE(table.columns(),
            (QStringList { QStringLiteral("IDCol"), QStringLiteral("DateTimeCol"), QStringLiteral("DateCol"),
                QStringLiteral("TimeCol"), QStringLiteral("LongTextCol"), QStringLiteral("ShortTextCol") }));
        QCOMPARE(table.rows().size(), 6);
        const auto &rows = table.rows();
        QCOMPARE(rows.at(0).value(QStringLiteral("IDCol")).text, QStringLiteral("1"));
        QCOMPARE(rows.at(0).value(QStringLiteral("ShortTextCol")).text, QStringLiteral("Hello"));
        // dateOf turns a date cell into a QDate. The fixture's rows cover an ordinary date, year
        // 9999 and dates just before 1900.
        QCOMPARE(OldBookMapping::dateOf(rows.at(0).value(QStringLiteral("DateCol"))), QDate(2021, 12, 2));
        QCOMPARE(OldBookMapping::dateOf(rows.at(1).value(QStringLiteral("DateCol"))), QDate(9999, 1, 1));
        QCOMPARE(OldBookMapping::dateOf(rows.at(2).value(QStringLiteral("DateTimeCol"))), QDate(1898, 1, 1));
        QCOMPARE(OldBookMapping::dateOf(rows.at(2).value(QStringLiteral("DateCol"))), QDate(1899, 1, 1));
        // Memo text with a line break, and a backslash that is text.
        QCOMPARE(rows.at(5).value(QStringLiteral("LongTextCol")).text, QStringLiteral("New line\r\nin field"));
        QCOMPARE(
            rows.at(4).value(QStringLiteral("LongTextCol")).text, QStringLiteral("Escaped new line \\r\\n in field"));

        // A table name the file lacks gives NoTable, and a file that cannot be opened gives
        // CannotOpen. Both are told apart from damage.
        QCOMPARE(table.read(fixture(), OldBookMapping::TableName), Jet4Table::Status::NoTable);
        QCOMPARE(table.read(m_folder->filePath(QStringLiteral("none.DAT")), QStringLiteral("DateTest")),
            Jet4Table::Status::CannotOpen);
    }

    // A damaged copy is reported, whether the reader gives up, crashes or loops.
    void jet4Damaged_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("header only") << 3000 << int(Jet4Table::Status::CannotOpen);
        QTest::newRow("loops") << 150000 << int(Jet4Table::Status::Damaged);
    }

    void jet4Damaged()
    {
        QFETCH(int, bytes);
        QFETCH(int, status);
        QFile in(fixture());
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString path = m_folder->filePath(QStringLiteral("cut.DAT"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Copies only the first bytes of the fixture to make a cut-off database file.
        out.write(in.read(bytes));
        out.close();
        Jet4Table table;
        table.setProgram(QStringLiteral(JET4DUMP_PROGRAM));
        // read is given 3000 as its third argument. The 150000-byte cut must end as Damaged, not
        // hang, and no rows may be left from a partial read.
        QCOMPARE(int(table.read(path, QStringLiteral("DateTest"), 3000)), status);
        QVERIFY(table.rows().isEmpty());
    }

    void jet4Output_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("complete");
        // As the rows show, the dump output is a C line of column names, R lines with one =field
        // per column, and a final E line with the row count. Output is complete only if E is
        // present and both counts agree.
        QTest::newRow("complete") << QByteArray("C\tA\nR\t=x\nE 1\n") << true;
        QTest::newRow("cut short") << QByteArray("C\tA\nR\t=x\n") << false;
        QTest::newRow("row count wrong") << QByteArray("C\tA\nR\t=x\nE 2\n") << false;
        QTest::newRow("field count wrong") << QByteArray("C\tA\nR\t=x\t=y\nE 1\n") << false;
    }

    void jet4Output()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, complete);
        Jet4Table table;
        QCOMPARE(table.parse(output), complete);
    }

    // The old table's rows, field by field.
    void oldBookRows_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<Cell>("birth");
        QTest::addColumn<QString>("privateFlag");
        QTest::addColumn<int>("sexCode");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<qint64>("personally");
        // Dates in the old table are counts of days, as the expected dates show: 29348 gives
        // 1980-05-07 and 2958465.5 gives 9999-12-31. A privacy flag of 1 or -1 makes the contact
        // private to the importing operator.
        QTest::newRow("man, ordinary date")
            << QStringLiteral("男") << days(29348) << QStringLiteral("0") << 0 << QDate(1980, 5, 7) << qint64(0);
        QTest::newRow("woman, before 1900, private")
            << QStringLiteral("女") << days(-36522) << QStringLiteral("1") << 1 << QDate(1800, 1, 1) << Me;
        QTest::newRow("other text, year 9999")
            << QStringLiteral("M") << days(2958465.5) << QStringLiteral("0") << 2 << QDate(9999, 12, 31) << qint64(0);
        // A day count of 0 means no date here, so Birthday is left out entirely. An empty sex
        // gives code 2.
        QTest::newRow("empty sex, zero is no date")
            << QString() << days(0) << QStringLiteral("0") << 2 << QDate() << qint64(0);
        // A negative count with a fraction lands on 1899-12-29 in this mapping.
        QTest::newRow("negative with time of day")
            << QStringLiteral("女") << days(-1.5) << QStringLiteral("-1") << 1 << QDate(1899, 12, 29) << Me;
        // A row without a birth cell and without a privacy flag gives no birthday and a shared
        // contact.
        QTest::newRow("no value") << QStringLiteral("男") << Cell {} << QString() << 0 << QDate() << qint64(0);
    }

    void oldBookRows()
    {
        QFETCH(QString, sex);
        QFETCH(Cell, birth);
        QFETCH(QString, privateFlag);
        QFETCH(int, sexCode);
        QFETCH(QDate, birthday);
        QFETCH(qint64, personally);
        // Old fields are keyed P1, P2 and so on: P4 the name, P8 sex, P9 birth, P6 the privacy
        // flag, P24 and P41 address parts, P44 the remark.
        Jet4Table::Row row { { QStringLiteral("P8"), text(sex) }, { QStringLiteral("P9"), birth },
            { QStringLiteral("P6"), text(privateFlag) }, { QStringLiteral("P4"), text(QStringLiteral("张三")) },
            { QStringLiteral("P24"), text(QStringLiteral("中山路")) },
            { QStringLiteral("P41"), text(QStringLiteral("8号")) },
            { QStringLiteral("P44"), text(QStringLiteral("备注")) } };
        const QVariantMap f = OldBookMapping::contactFields(row, Me);
        QCOMPARE(f.value(QStringLiteral("Sex")).toInt(), sexCode);
        QCOMPARE(f.value(QStringLiteral("Birthday")).toDate(), birthday);
        QCOMPARE(f.contains(QStringLiteral("Birthday")), birthday.isValid());
        QCOMPARE(f.value(QStringLiteral("Personally")).toLongLong(), personally);
        QCOMPARE(f.value(QStringLiteral("Link_men")).toString(), QStringLiteral("张三"));
        // The two address parts are stored with a comma on the side where the missing partner
        // value would go.
        QCOMPARE(f.value(QStringLiteral("Adress_Small_Area")).toString(), QStringLiteral("中山路,"));
        QCOMPARE(f.value(QStringLiteral("Yehu_Small_Area")).toString(), QStringLiteral(",8号"));
        QCOMPARE(f.value(QStringLiteral("Other_Remark")).toString(), QStringLiteral("备注"));
    }

    // Directories A (3) containing B (5) both land at the top; contacts keep their directory, and
    // one whose directory is missing lands at the root.
    void oldBookFlattened()
    {
        // Builds an old row: P1 its ID, P2 whether it is a contact, P3 its parent ID, P4 its name.
        const auto row = [](int p1, bool contact, int p3, const QString &name) {
            return Jet4Table::Row { { QStringLiteral("P1"), text(QString::number(p1)) },
                { QStringLiteral("P2"), text(contact ? QStringLiteral("1") : QStringLiteral("0")) },
                { QStringLiteral("P3"), text(QString::number(p3)) }, { QStringLiteral("P4"), text(name) } };
        };
        const OldBook book = OldBookMapping::book(
            { row(3, false, 0, QStringLiteral("A")), row(5, false, 3, QStringLiteral("B")),
                row(6, true, 5, QStringLiteral("inB")), row(7, true, 3, QStringLiteral("inA")),
                row(8, true, 0, QStringLiteral("atRoot")), row(9, true, 42, QStringLiteral("lost")) },
            Me);
        ContactImporter importer(m_db, m_pinyin, Me);
        const ContactImporter::Summary s = importer.importOldBook(book);
        QCOMPARE(s.outcome, Outcome::Imported);
        // Both old directories are created, but nesting is not kept: every new directory is
        // expected at the top level.
        QCOMPARE(s.directories, 2);
        QCOMPARE(s.imported, 4);
        const QList<ContactTables::Directory> dirs = ContactTables(m_db).directoryTree();
        QCOMPARE(dirs.size(), 2);
        QCOMPARE(dirs.at(0).parentId, 0);
        QCOMPARE(dirs.at(1).parentId, 0);
        const auto dirOf = [&](const char *name) {
            return contactNamed(QString::fromLatin1(name)).value(QStringLiteral("UNIT_Relative")).toLongLong();
        };
        // The order of the two directories is not fixed, so each one is found by its name.
        const qint64 a = dirs.at(0).name == QLatin1String("A") ? dirs.at(0).id : dirs.at(1).id;
        const qint64 b = dirs.at(0).name == QLatin1String("B") ? dirs.at(0).id : dirs.at(1).id;
        QCOMPARE(dirOf("inB"), b);
        QCOMPARE(dirOf("inA"), a);
        QCOMPARE(dirOf("atRoot"), 0);
        // The parent 42 does not exist in the old table, so that contact goes to the root, just
        // like the one whose parent was 0.
        QCOMPARE(dirOf("lost"), 0);
        // With no display name in the old row, Link_View takes the name.
        QCOMPARE(
            contactNamed(QStringLiteral("inB")).value(QStringLiteral("Link_View")).toString(), QStringLiteral("inB"));
    }

    // 1,000 contacts exported and imported into an empty book come back field for field.
    void roundTrip()
    {
        ContactTables tables(m_db);
        // The columns the importer can target are the ones filled and compared here.
        const QStringList columns = [] {
            QStringList c;
            for (const auto &t : ContactImportFields::targets())
                c << t.column;
            return c;
        }();
        QList<qint64> ids;
        for (int i = 0; i < 1000; ++i) {
            QVariantMap f;
            for (const QString &c : columns)
                if (i % 7 != columns.indexOf(c) % 7) // every field empty in some contacts
                    f.insert(c,
                        QStringLiteral("%1 值%2, \"引\"\n第二行 %3").arg(c).arg(i).arg(QStringLiteral("0%1").arg(i)));
            // The zero-padded number keeps its leading zero only if export and import treat it as
            // text, for example i = 5 gives 013900000005.
            f.insert(QStringLiteral("Link_Tel"), QStringLiteral("0139%1").arg(i, 8, 10, QLatin1Char('0')));
            f.insert(QStringLiteral("Sex"), i % 3);
            // The editor never leaves the display name empty.
            f.insert(QStringLiteral("Link_View"), QStringLiteral("显示%1").arg(i));
            // Every fourth contact has no birthday. The others get a valid date, because day 1 + i
            // % 28 never goes past 28, for example i = 1 gives 1901-02-02.
            if (i % 4 == 0)
                f.remove(QStringLiteral("Birthday"));
            else
                f.insert(QStringLiteral("Birthday"), QDate(1900 + i % 120, 1 + i % 12, 1 + i % 28));
            if (i % 5 == 0)
                f.insert(QStringLiteral("Link_men"), QStringLiteral("张三%1").arg(i));
            ContactTables::fillInitials(f, m_pinyin);
            const qint64 id = tables.addContact(f);
            QVERIFY2(id > 0, qPrintable(tables.lastError()));
            ids << id;
        }
        const QString file = m_folder->filePath(QStringLiteral("book.xlsx"));
        ContactXlsxExport out(m_db, Me);
        // The empty selection exports every contact Me can see, and all 1000 are shared.
        QCOMPARE(out.write(file, {}), ContactXlsxExport::Outcome::Written);
        QCOMPARE(out.written(), 1000);

        XlsxImportReader reader;
        QVERIFY2(reader.read(file), qPrintable(reader.error()));
        // Only the first ten headers are compared against the export captions, which is enough for
        // them to be matched again below.
        QCOMPARE(reader.table().header.mid(0, 10), ContactXlsxExport::captions().mid(0, 10));

        TestDataFolder second;
        QSqlDatabase db2 = second.openDatabase();
        const QList<int> mapping = ContactImportFields::autoMap(reader.table().header);
        // Every target column must be recognized from the exported captions, otherwise a field
        // would be lost on the way back.
        QVERIFY(!mapping.contains(-1));
        QList<QVariantMap> contacts;
        for (const QStringList &r : reader.table().records)
            contacts << ContactImportFields::recordFields(r, mapping);
        ContactImporter importer(db2, m_pinyin, Me);
        const ContactImporter::Summary s = importer.importContacts(contacts, 0);
        QCOMPARE(s.imported, 1000);

        // Besides the imported columns, sex, directory, privacy and the recomputed initials must
        // also come back unchanged.
        QStringList compared = columns;
        compared << QStringLiteral("Sex") << QStringLiteral("UNIT_Relative") << QStringLiteral("Personally");
        for (const QString &c : ContactTables::initialsSourceColumns())
            compared << c + QStringLiteral("_PY");
        QSqlQuery a(m_db), b(db2);
        // Both databases are read ordered by ID, which assumes the import inserts records in file
        // order. Values are compared as text, so NULL and type differences would show up.
        const QString select
            = QStringLiteral("SELECT %1 FROM Linker_Info ORDER BY ID").arg(compared.join(QLatin1Char(',')));
        QVERIFY(a.exec(select));
        QVERIFY(b.exec(select));
        int rows = 0;
        while (a.next()) {
            QVERIFY(b.next());
            ++rows;
            for (int c = 0; c < compared.size(); ++c)
                QVERIFY2(a.value(c).toString() == b.value(c).toString(),
                    qPrintable(QStringLiteral("row %1 %2: %3 / %4")
                                   .arg(rows)
                                   .arg(compared.at(c), a.value(c).toString(), b.value(c).toString())));
        }
        QVERIFY(!b.next());
        QCOMPARE(rows, 1000);
        // Closes the second database before its folder leaves scope at the end of the test.
        second.closeDatabase();
    }

    void exportFollowsVisibility()
    {
        ContactTables tables(m_db);
        tables.addContact(
            { { QStringLiteral("Link_men"), QStringLiteral("mine") }, { QStringLiteral("Personally"), Me } });
        const qint64 other = tables.addContact(
            { { QStringLiteral("Link_men"), QStringLiteral("theirs") }, { QStringLiteral("Personally"), 9 } });
        ContactXlsxExport out(m_db, Me);
        // Only Me's own contact is counted. The one private to operator 9 is not visible.
        QCOMPARE(out.count({}), 1);
        // Asking to export only a contact Me cannot see gives NoContacts, so an explicit ID
        // selection does not get past visibility.
        QCOMPARE(
            out.write(m_folder->filePath(QStringLiteral("x.xlsx")), { other }), ContactXlsxExport::Outcome::NoContacts);
    }
};

QTEST_GUILESS_MAIN(TestContactTransfer)
#include "tst_contacttransfer.moc"
