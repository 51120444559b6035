#include "NumberLocator.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int SegmentDigits = 7;

const QString LocationColumns
    = QStringLiteral("SELECT A.Province_NAME, B.City_NAME, B.City_TelCode, B.City_PostalCode");

// The card type is joined loosely: a segment whose network the data does not know still has a
// place.
const QString BySegment = LocationColumns
    + QStringLiteral(", D.SimType_NAME FROM MoveTel C"
                     " JOIN City B ON B.ID = C.City_ID"
                     " JOIN Province A ON A.ID = B.Province_ID"
                     " LEFT JOIN SimType D ON D.ID = C.SimType_ID"
                     " WHERE C.MoveTEL_Code = :value");
const QString CitiesFrom
    = LocationColumns + QStringLiteral(" FROM City B JOIN Province A ON A.ID = B.Province_ID WHERE ");
const QString ByCityName = CitiesFrom + QStringLiteral("B.City_NAME = :value ORDER BY B.ID");
const QString ByTelCode = CitiesFrom + QStringLiteral("B.City_TelCode = :value ORDER BY B.ID");

QString connectionName()
{
    static QAtomicInteger<int> next;
    return QStringLiteral("numberlocator-%1").arg(next.fetchAndAddRelaxed(1));
}

NumberLocator::Answer answerFrom(QSqlQuery &query, bool withSimType)
{
    NumberLocator::Answer answer;
    if (!query.next())
        return answer;
    answer.status = NumberLocator::Status::Found;
    answer.location.province = query.value(0).toString();
    answer.location.city = query.value(1).toString();
    answer.location.telCode = query.value(2).toString();
    answer.location.postalCode = query.value(3).toString();
    if (withSimType)
        answer.location.simType = query.value(4).toString();
    return answer;
}

} // namespace

NumberLocator::NumberLocator()
    : m_connection(connectionName())
{
}

NumberLocator::~NumberLocator()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool NumberLocator::open(const QString &path)
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_error.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_error = QStringLiteral("找不到号码资料文件 %1").arg(path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    bool ok = db.open();
    if (ok) {
        // A file that is no number data (or damaged) fails here rather than on the first query.
        QSqlQuery probe(db);
        ok = probe.exec(QStringLiteral("SELECT COUNT(*) FROM MoveTel")) && probe.next();
        if (!ok)
            m_error = QStringLiteral("号码资料文件 %1 无法读取：%2").arg(path, probe.lastError().text());
    } else {
        m_error = QStringLiteral("号码资料文件 %1 无法打开：%2").arg(path, db.lastError().text());
    }
    if (!ok)
        db.close();
    return ok;
}

bool NumberLocator::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

std::optional<int> NumberLocator::segmentOf(const QString &number)
{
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
    if (!isOpen())
        return { Status::Unavailable, {} };
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(BySegment);
    query.bindValue(QStringLiteral(":value"), segment);
    if (!query.exec())
        return { Status::Unavailable, {} };
    return answerFrom(query, true);
}

NumberLocator::Answer NumberLocator::byCity(const QString &name) const
{
    return firstCity(ByCityName, name.trimmed());
}

NumberLocator::Answer NumberLocator::byTelCode(const QString &code) const
{
    return firstCity(ByTelCode, normalTelCode(code));
}

NumberLocator::Answer NumberLocator::firstCity(const QString &statement, const QString &value) const
{
    if (!isOpen())
        return { Status::Unavailable, {} };
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(statement);
    query.bindValue(QStringLiteral(":value"), value);
    if (!query.exec())
        return { Status::Unavailable, {} };
    return answerFrom(query, false);
}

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
