// Figures for contact import and export at address book scale: reading and importing a CSV file
// of 100,000 contacts, and exporting them to an .xlsx workbook.
#include "BenchData.h"
#include "core/base/Gbk.h"
#include "core/contacts/ContactImportFields.h"
#include "core/contacts/ContactImporter.h"
#include "core/contacts/ContactXlsxExport.h"
#include "core/contacts/CsvReader.h"
#include "core/contacts/cHztoSM.h"
#include "core/store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Contacts = 100000;

void report(const QString &what, qint64 ms)
{
    std::printf("%-70s %6lld ms\n", qPrintable(what), static_cast<long long>(ms));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fixed seed makes the same file on every run.
    QRandomGenerator random(42);
    QTemporaryDir dir;
    cHztoSM pinyin;
    // Unlike the other benchmarks, a missing table does not stop the run; the import goes on with
    // empty initials.
    if (!pinyin.LoadLibFile(BenchData::dataFile(cHztoSM::FileName)))
        std::printf("(pinyin table not found: initials are empty)\n");

    // A GBK file as the old program wrote them: name, sex, mobile, unit, city, birthday, remark.
    QString csv = QStringLiteral("姓名,性别,手机,单位名称,家庭所在城市,生日,家庭附注\r\n");
    for (int i = 0; i < Contacts; ++i) {
        // The two-string arg fills %1 and %2 at once. For i = 0 the record is a name, 女,
        // 13900000000, another name followed by 公司, 北京, 1950-01-10, then "备注, 第0条", which is
        // quoted because it holds a comma.
        csv += QStringLiteral("%1,%2,139%3,%4公司,北京,19%5-0%6-1%7,\"备注, 第%8条\"\r\n")
                   .arg(BenchData::randomName(random), i % 2 ? QStringLiteral("男") : QStringLiteral("女"))
                   .arg(i, 8, 10, QLatin1Char('0'))
                   .arg(BenchData::randomName(random))
                   .arg(50 + i % 50)
                   .arg(1 + i % 9)
                   .arg(i % 10)
                   .arg(i);
    }
    const QString csvFile = QDir(dir.path()).filePath(QStringLiteral("contacts.csv"));
    {
        QFile f(csvFile);
        // If the file cannot be written, the run exits with 1 without a message.
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The whole text is encoded at once, and the file is closed when the block ends, before
        // the reader opens it.
        f.write(Gbk::encode(csv));
    }

    QString error;
    QSqlDatabase db = Database::open(QDir(dir.path()).filePath(Database::FileName), &error, QStringLiteral("bench"));
    if (!db.isOpen()) {
        std::printf("cannot open the database: %s\n", qPrintable(error));
        return 1;
    }

    QElapsedTimer total;
    // The total is started after the file is written, so making the CSV is not part of the import
    // figure.
    total.start();
    QElapsedTimer t;
    t.start();
    CsvReader reader;
    reader.read(csvFile);
    // restart() returns the milliseconds since the last start and starts again, so each step is
    // timed on its own.
    report(QStringLiteral("read and parse the CSV file (%1 records)").arg(reader.table().records.size()), t.restart());
    // The mapping is worked out once from the header and used for every record.
    const QList<int> mapping = ContactImportFields::autoMap(reader.table().header);
    QList<QVariantMap> records;
    records.reserve(reader.table().records.size());
    for (const QStringList &r : reader.table().records)
        records << ContactImportFields::recordFields(r, mapping);
    report(QStringLiteral("map the records"), t.restart());
    ContactImporter importer(db, pinyin, 1);
    const ContactImporter::Summary s = importer.importContacts(records, 0);
    report(QStringLiteral("write %1 contacts (one transaction, initials)").arg(s.imported), t.restart());
    // This sums the read, mapping and write steps, which are measured against the target.
    report(QStringLiteral("import 100,000 contacts from CSV, in all (target < 5000 ms)"), total.elapsed());

    const QString xlsx = QDir(dir.path()).filePath(QStringLiteral("contacts.xlsx"));
    t.restart();
    ContactXlsxExport out(db, 1);
    out.write(xlsx, {});
    report(QStringLiteral("export %1 contacts to .xlsx (%2 kB) (target < 3000 ms)")
               .arg(out.written())
               .arg(QFileInfo(xlsx).size() / 1024),
        t.elapsed());
    return 0;
}
