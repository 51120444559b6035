/*
 * Builds a fresh SQLite file of reference data on a named QSQLITE connection. create() deletes any
 * file at the path, makes the tables and indexes and opens one transaction; the add methods then
 * insert rows through run(), which prepares each distinct statement text once and reuses it;
 * finish() commits, compacts and closes. Calls must come in that order, and any failure leaves its
 * reason for error().
 */
#include "LocationDataWriter.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// create() runs these one by one before the transaction opens, each index after its table, so rows
// are indexed as they arrive; MoveTEL_Code is UNIQUE, so adding one segment twice makes addSegment
// fail.
const QStringList Schema {
    QStringLiteral("CREATE TABLE Province (ID INTEGER PRIMARY KEY, Province_NAME TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE City (ID INTEGER PRIMARY KEY, Province_ID INTEGER NOT NULL REFERENCES Province(ID),"
                   " City_NAME TEXT NOT NULL, City_TelCode TEXT, City_PostalCode TEXT)"),
    QStringLiteral("CREATE TABLE SimType (ID INTEGER PRIMARY KEY, SimType_NAME TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE MoveTel (ID INTEGER PRIMARY KEY, MoveTEL_Code INTEGER NOT NULL UNIQUE,"
                   " City_ID INTEGER NOT NULL REFERENCES City(ID), SimType_ID INTEGER REFERENCES SimType(ID),"
                   " Employ INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE INDEX City_Name_Index ON City(City_NAME)"),
    QStringLiteral("CREATE INDEX City_TelCode_Index ON City(City_TelCode)"),
    QStringLiteral("CREATE INDEX MoveTel_City_Index ON MoveTel(City_ID)"),
};

// Typed nulls, bound where the data has no area code, postal code or card type.
const QVariant NoText { QMetaType(QMetaType::QString) };
const QVariant NoNumber { QMetaType(QMetaType::Int) };

} // namespace

LocationDataWriter::LocationDataWriter()
    : m_connection(QStringLiteral("locationdatawriter"))
{
}

LocationDataWriter::~LocationDataWriter()
{
    // Cached queries are released before the connection is removed, since Qt expects no query to
    // still use a connection it removes.
    m_prepared.clear();
    if (QSqlDatabase::contains(m_connection)) {
        // Without a successful commit in finish(), closing here ends the open transaction and the
        // added rows are not kept.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool LocationDataWriter::create(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path)) {
        m_error = QStringLiteral("cannot replace %1").arg(path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    for (const QString &statement : Schema) {
        if (!run(statement, {}))
            return false;
    }
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    return true;
}

bool LocationDataWriter::addProvince(int id, const QString &name)
{
    return run(QStringLiteral("INSERT INTO Province (ID, Province_NAME) VALUES (?, ?)"), { id, name });
}

bool LocationDataWriter::addCity(int id, int provinceId, const QString &name, const QString &telCode)
{
    return run(QStringLiteral("INSERT INTO City (ID, Province_ID, City_NAME, City_TelCode, City_PostalCode)"
                              " VALUES (?, ?, ?, ?, ?)"),
        { id, provinceId, name, telCode.isEmpty() ? NoText : QVariant(telCode), NoText });
}

bool LocationDataWriter::addSimType(int id, const QString &name)
{
    return run(QStringLiteral("INSERT INTO SimType (ID, SimType_NAME) VALUES (?, ?)"), { id, name });
}

// A simTypeId of 0 or below is stored as NULL, and Employ always starts at 0.
bool LocationDataWriter::addSegment(int id, int segment, int cityId, int simTypeId)
{
    return run(QStringLiteral("INSERT INTO MoveTel (ID, MoveTEL_Code, City_ID, SimType_ID, Employ)"
                              " VALUES (?, ?, ?, ?, 0)"),
        { id, segment, cityId, simTypeId > 0 ? QVariant(simTypeId) : NoNumber });
}

bool LocationDataWriter::finish()
{
    m_prepared.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.commit()) {
        m_error = db.lastError().text();
        return false;
    }
    // Runs only after the commit because SQLite refuses VACUUM inside a transaction; run() caches
    // it like any statement, hence the second clear.
    const bool vacuumed = run(QStringLiteral("VACUUM"), {});
    m_prepared.clear();
    if (!vacuumed)
        return false;
    db.close();
    return true;
}

// Looks the statement text up in the cache and prepares it only on a miss; a failed prepare is not
// cached, so a later call tries again. Values bind by position: addProvince(3, name) binds index 0
// to 3 and index 1 to the name.
bool LocationDataWriter::run(const QString &statement, const QVariantList &values)
{
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        QSqlQuery prepared(QSqlDatabase::database(m_connection, false));
        if (!prepared.prepare(statement)) {
            m_error = prepared.lastError().text();
            return false;
        }
        it = m_prepared.insert(statement, prepared);
    }
    QSqlQuery &query = *it;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}
