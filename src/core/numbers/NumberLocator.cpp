/*
 * Answers location look-ups from a read-only SQLite file through a connection named uniquely for
 * each locator. open() starts one read transaction, prepares the segment, city-name and area-code
 * queries, and loads every city (with its province) and every card type into hashes; a look-up
 * that reaches a query before open() has succeeded answers Unavailable. A segment look-up reads
 * only the city and card-type IDs and fills the rest from the hashes. The city and area-code
 * look-ups go through firstCity, which binds values in order and keeps the first row.
 */
#include "NumberLocator.h"

#include "RegionText.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The first seven digits name a segment: "13912345678" gives 1391234.
constexpr int SegmentDigits = 7;

const QString LocationColumns
    = QStringLiteral("SELECT A.Province_NAME, B.City_NAME, B.City_TelCode, B.City_PostalCode");

// The few hundred cities and card types are read once; a segment is then one index look-up.
const QString BySegment = QStringLiteral("SELECT City_ID, SimType_ID FROM MoveTel WHERE MoveTEL_Code = :value");
// The same four location columns follow the ID, so loadNames reads them with locationFrom(query,
// 1).
const QString AllCities = QStringLiteral("SELECT B.ID, A.Province_NAME, B.City_NAME, B.City_TelCode, B.City_PostalCode"
                                         " FROM City B JOIN Province A ON A.ID = B.Province_ID");
const QString AllSimTypes = QStringLiteral("SELECT ID, SimType_NAME FROM SimType");
const QString CitiesFrom
    = LocationColumns + QStringLiteral(" FROM City B JOIN Province A ON A.ID = B.Province_ID WHERE ");
// A city typed with or without its ending ("深圳", "深圳市"); the name as typed wins.
QString byCityName()
{
    // NameFormCount placeholders for the IN list plus one more for the CASE, ten values in all,
    // which byCity supplies in that order; rows of equal rank go by ID.
    QStringList marks;
    for (int i = 0; i < RegionText::NameFormCount; ++i)
        marks.append(QStringLiteral("?"));
    return CitiesFrom
        + QStringLiteral("B.City_NAME IN (%1) ORDER BY CASE WHEN B.City_NAME = ? THEN 0 ELSE 1 END, B.ID")
              .arg(marks.join(QLatin1Char(',')));
}
const QString ByTelCode = CitiesFrom + QStringLiteral("B.City_TelCode = ? ORDER BY B.ID");

QString connectionName()
{
    // An atomic counter gives locators made on any thread distinct names: numberlocator-0,
    // numberlocator-1 and so on.
    static QAtomicInteger<int> next;
    return QStringLiteral("numberlocator-%1").arg(next.fetchAndAddRelaxed(1));
}

// The card type stays empty here; only bySegment fills it in.
NumberLocation locationFrom(const QSqlQuery &query, int first)
{
    return { query.value(first).toString(), query.value(first + 1).toString(), query.value(first + 2).toString(),
        query.value(first + 3).toString(), QString() };
}

std::unique_ptr<QSqlQuery> prepared(const QSqlDatabase &db, const QString &statement, QSqlError *error)
{
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    if (query->prepare(statement))
        return query;
    // Only the first failure is kept, so when several statements fail in open() the message names
    // the first one.
    if (!error->isValid())
        *error = query->lastError();
    return nullptr;
}

} // namespace

NumberLocator::NumberLocator()
    : m_connection(connectionName())
{
}

NumberLocator::~NumberLocator()
{
    close();
}

void NumberLocator::close()
{
    m_bySegment.reset();
    m_byCity.reset();
    m_byTelCode.reset();
    m_cities.clear();
    m_simTypes.clear();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.rollback();
        db.close();
        // Dropping this handle as well leaves no copy of the connection alive when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool NumberLocator::open(const QString &path)
{
    close();
    m_error.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_error = QStringLiteral("找不到号码资料文件 %1").arg(path);
        return false;
    }
    // The braces end db's scope before close() may run on failure, so removeDatabase finds no
    // handle still held.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            m_error = QStringLiteral("号码资料文件 %1 无法打开：%2").arg(path, db.lastError().text());
        } else {
            // One read transaction for as long as the file is open: without it every look-up
            // takes and drops the file's lock and rereads its header, which costs more than the
            // look-up itself.
            db.transaction();
            // This file is SQLite by its nature (shipped data, never the shared message store):
            // a page cache as large as the file keeps random look-ups off the disk.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -32768"));
            // A file that is no number data (or a damaged one) fails here rather than on a look-up.
            QSqlError why;
            m_bySegment = prepared(db, BySegment, &why);
            m_byCity = prepared(db, byCityName(), &why);
            m_byTelCode = prepared(db, ByTelCode, &why);
            // loadNames runs only when all three statements were prepared.
            ok = m_bySegment && m_byCity && m_byTelCode && loadNames(db, &why);
            if (!ok)
                m_error = QStringLiteral("号码资料文件 %1 无法读取：%2").arg(path, why.text());
        }
    }
    // Clears any half-loaded hashes and queries, so isOpen() stays false.
    if (!ok)
        close();
    return ok;
}

bool NumberLocator::loadNames(const QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(AllCities)) {
        *error = query.lastError();
        return false;
    }
    // Cities are keyed by ID, and a repeated ID keeps the last row read.
    while (query.next())
        m_cities.insert(query.value(0).toInt(), locationFrom(query, 1));
    if (!query.exec(AllSimTypes)) {
        *error = query.lastError();
        return false;
    }
    while (query.next())
        m_simTypes.insert(query.value(0).toInt(), query.value(1).toString());
    return true;
}

bool NumberLocator::isOpen() const
{
    return m_bySegment != nullptr;
}

std::optional<int> NumberLocator::segmentOf(const QString &number)
{
    // Non-digits go first: "+86 139-1234-5678" becomes "8613912345678", loses its 86 and gives
    // 1391234.
    QString digits;
    for (const QChar c : number) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // A Chinese mobile number begins with 1, so 86 in front can only be the country code.
    if (digits.startsWith(QLatin1String("0086")))
        digits.remove(0, 4);
    else if (digits.startsWith(QLatin1String("86")))
        digits.remove(0, 2);
    // Counted after the prefix is gone: "861391" leaves four digits and so no value.
    if (digits.size() < SegmentDigits)
        return std::nullopt;
    return digits.left(SegmentDigits).toInt();
}

QString NumberLocator::normalTelCode(const QString &code)
{
    QString digits;
    for (const QChar c : code) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // "519" becomes "0519", and an empty code stays empty rather than turning into "0".
    if (!digits.isEmpty() && !digits.startsWith(QLatin1Char('0')))
        digits.prepend(QLatin1Char('0'));
    return digits;
}

NumberLocator::Answer NumberLocator::byNumber(const QString &number) const
{
    const std::optional<int> segment = segmentOf(number);
    if (!segment)
        return { Status::TooShort, {} };
    return bySegment(*segment);
}

NumberLocator::Answer NumberLocator::bySegment(int segment) const
{
    if (!m_bySegment)
        return { Status::Unavailable, {} };
    m_bySegment->bindValue(0, segment);
    if (!m_bySegment->exec())
        return { Status::Unavailable, {} };
    Answer answer;
    // A segment row whose city was not loaded answers NotFound, as a missing row does. A NULL card
    // type reads as 0 and gives an empty text unless some card type has ID 0.
    if (m_bySegment->next()) {
        const auto city = m_cities.constFind(m_bySegment->value(0).toInt());
        if (city != m_cities.cend()) {
            answer.status = Status::Found;
            answer.location = *city;
            answer.location.simType = m_simTypes.value(m_bySegment->value(1).toInt());
        }
    }
    // Resets the shared statement so that nothing is left mid-read between look-ups and the next
    // bind starts afresh.
    m_bySegment->finish();
    return answer;
}

NumberLocator::Answer NumberLocator::byCity(const QString &name) const
{
    const QStringList forms = RegionText::nameForms(name);
    // The forms fill the IN placeholders, and the trimmed typed text is bound once more for the
    // CASE that ranks an exact name first.
    return firstCity(m_byCity.get(), forms + QStringList { forms.first() });
}

NumberLocator::Answer NumberLocator::byTelCode(const QString &code) const
{
    return firstCity(m_byTelCode.get(), { normalTelCode(code) });
}

NumberLocator::Answer NumberLocator::firstCity(QSqlQuery *query, const QStringList &values) const
{
    // A null query means open() has not succeeded.
    if (!query)
        return { Status::Unavailable, {} };
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values[i]);
    if (!query->exec())
        return { Status::Unavailable, {} };
    Answer answer;
    if (query->next())
        answer = { Status::Found, locationFrom(*query, 0) };
    query->finish();
    return answer;
}

// Cities are counted as distinct province and name pairs, so several rows of one city count once;
// area codes count distinct non-NULL codes. A closed locator or a failed query gives zeros.
NumberLocator::Counts NumberLocator::counts() const
{
    Counts counts;
    if (!isOpen())
        return counts;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM MoveTel),"
                                  " (SELECT COUNT(*) FROM (SELECT DISTINCT Province_ID, City_NAME FROM City) AS Named),"
                                  " (SELECT COUNT(DISTINCT City_TelCode) FROM City)"))
        && query.next()) {
        counts.segments = query.value(0).toLongLong();
        counts.cities = query.value(1).toLongLong();
        counts.areaCodes = query.value(2).toLongLong();
    }
    return counts;
}
