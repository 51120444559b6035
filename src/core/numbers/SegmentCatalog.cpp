/*
 * Reads and updates the number-segment database for the number generator through a SQLite
 * connection that each instance owns under its own name. The constructor opens the file, or
 * records an error; every query method first checks that the connection opened and returns empty
 * or no value if it did not. Both city lookups funnel into the private cities() query, which
 * matches one column against a bound list of values. The static helpers turn a card type into one
 * of the program's networks and into display text.
 */
#include "SegmentCatalog.h"

#include "RegionText.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Shared by all instances so that each gets a distinct connection name, "segments-0", "segments-1"
// and so on; adding a database under a name already in use would replace the other instance's
// connection.
QAtomicInt nextConnection;

} // namespace

SegmentCatalog::SegmentCatalog(const QString &file)
    : m_connection(QStringLiteral("segments-%1").arg(nextConnection.fetchAndAddRelaxed(1)))
{
    // Opening a missing file would create an empty one beside the program.
    if (!QFileInfo::exists(file)) {
        // m_open stays false, so every query returns empty or no value, and no connection is ever
        // added.
        m_error = QStringLiteral("找不到号码段数据文件 %1。").arg(file);
        return;
    }
    // The connection is registered under this instance's name, so other connections in the program
    // are left alone.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

// The connection exists only if the constructor got past the file check; contains() keeps a
// catalog whose file was missing from touching the connection registry.
SegmentCatalog::~SegmentCatalog()
{
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is fetched without opening it and is a temporary, so no QSqlDatabase copy is
        // still alive when removeDatabase() runs.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

SegmentCatalog::NetworkCounts SegmentCatalog::networkCounts() const
{
    NetworkCounts counts;
    if (!m_open)
        return counts;
    // By card type, not by the first digits: carriers have long since been given segments in
    // each other's old ranges (15x, 17x, 18x, 19x).
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // A failed query gives all-zero counts rather than an error.
    if (!query.exec(QStringLiteral("SELECT B.SimType_NAME, COUNT(A.ID) FROM MoveTel AS A "
                                   "JOIN SimType AS B ON A.SimType_ID = B.ID GROUP BY B.SimType_NAME")))
        return counts;
    // Several card-type names can trim to the same carrier, so counts are added rather than
    // assigned.
    while (query.next()) {
        const qint64 count = query.value(1).toLongLong();
        switch (networkOf(query.value(0).toString())) {
        case Network::MobileGsm:
            counts.mobileGsm += count;
            break;
        case Network::UnicomGsm:
            counts.unicomGsm += count;
            break;
        case Network::UnicomCdma:
            counts.unicomCdma += count;
            break;
        case Network::Unknown:
            break;
        }
    }
    return counts;
}

QStringList SegmentCatalog::provinces() const
{
    QStringList names;
    if (!m_open)
        return names;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (query.exec(QStringLiteral("SELECT Province_NAME FROM Province ORDER BY ID")))
        while (query.next())
            names.append(query.value(0).toString());
    return names;
}

std::optional<QList<SegmentCatalog::City>> SegmentCatalog::cities(
    const QString &column, const QStringList &values) const
{
    // An empty value list would produce an invalid "IN ()" clause.
    if (!m_open || values.isEmpty())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // One placeholder per value: for two name forms the clause reads "IN (?,?)". Only the column
    // expression, a fixed string from the callers, is written into the SQL; the values are bound.
    const QStringList marks(values.size(), QStringLiteral("?"));
    // The inner join with MoveTel leaves out cities that have no segments, and COUNT gives each
    // listed city's segment total.
    query.prepare(QStringLiteral("SELECT B.ID, B.City_NAME, B.City_TelCode, B.City_PostalCode, COUNT(C.ID) "
                                 "FROM City AS B LEFT JOIN Province AS A ON A.ID = B.Province_ID "
                                 "JOIN MoveTel AS C ON B.ID = C.City_ID WHERE %1 IN (%2) "
                                 "GROUP BY B.ID, B.City_NAME, B.City_TelCode, B.City_PostalCode ORDER BY B.ID")
                      .arg(column, marks.join(QLatin1Char(','))));
    for (const QString &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return std::nullopt;
    QList<City> list;
    while (query.next())
        list.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(), query.value(4).toLongLong() });
    return list;
}

std::optional<QList<SegmentCatalog::City>> SegmentCatalog::citiesOfProvince(const QString &province) const
{
    return cities(QStringLiteral("A.Province_NAME"), { province });
}

std::optional<QList<SegmentCatalog::City>> SegmentCatalog::citiesBy(CityField field, const QString &text) const
{
    switch (field) {
    case CityField::Name:
        // A name can be written in several forms, and RegionText supplies every form to match.
        return cities(QStringLiteral("B.City_NAME"), RegionText::nameForms(text));
    case CityField::TelCode:
        return cities(QStringLiteral("B.City_TelCode"), { text });
    case CityField::PostalCode:
        return cities(QStringLiteral("B.City_PostalCode"), { text });
    }
    // Reached only for a CityField value that no case handles.
    return std::nullopt;
}

std::optional<QList<SegmentCatalog::Segment>> SegmentCatalog::segmentsOfCity(qint64 cityId) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // A segment the data knows no carrier for is listed too (it counts in the city's segments).
    query.prepare(QStringLiteral("SELECT A.ID, A.MoveTEL_Code, B.SimType_NAME, A.Employ FROM MoveTel AS A "
                                 "LEFT JOIN SimType AS B ON A.SimType_ID = B.ID WHERE A.City_ID = ? "
                                 "ORDER BY A.MoveTEL_Code"));
    query.addBindValue(cityId);
    if (!query.exec())
        return std::nullopt;
    QList<Segment> list;
    // A segment with no card type gets a null name from the left join, which becomes an empty
    // string and so Network::Unknown. Any nonzero Employ counts as used.
    while (query.next())
        list.append({ query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toString().trimmed(),
            query.value(3).toInt() != 0 });
    return list;
}

bool SegmentCatalog::setUsed(qint64 segmentId, bool used)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("UPDATE MoveTel SET Employ = ? WHERE ID = ?"));
    query.addBindValue(used ? 1 : 0);
    query.addBindValue(segmentId);
    // An ID that matches no row also returns false, even though the statement succeeded.
    return query.exec() && query.numRowsAffected() == 1;
}

SegmentCatalog::Network SegmentCatalog::networkOf(const QString &simType)
{
    // Trimmed because the stored card-type names may carry padding; an empty or unrecognised name
    // is Unknown.
    const QString carrier = simType.trimmed();
    if (carrier == u"中国移动")
        return Network::MobileGsm;
    if (carrier == u"中国联通")
        return Network::UnicomGsm;
    // The CDMA network that the program (and a device's "联通CDMA用户") calls 联通CDMA has been
    // run by 中国电信 since 2008; its segments carry that card type.
    if (carrier == u"中国电信")
        return Network::UnicomCdma;
    return Network::Unknown;
}

QString SegmentCatalog::networkText(Network network)
{
    switch (network) {
    case Network::MobileGsm:
        return QStringLiteral("移动GSM");
    case Network::UnicomGsm:
        return QStringLiteral("联通GSM");
    case Network::UnicomCdma:
        return QStringLiteral("联通CDMA");
    case Network::Unknown:
        break;
    }
    return QString();
}

QString SegmentCatalog::segmentText(int code)
{
    // For example, 1391234 gives "1391234xxxx".
    return QString::number(code) + QStringLiteral("xxxx");
}
