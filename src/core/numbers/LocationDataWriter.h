#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>

// Writes the number reference data (Communicate.dll): provinces, cities with their area codes,
// card types and the mobile number segments. The generator in tools/ fills it; the same rows in
// the same order give the same bytes, so the file can be rebuilt and compared.
class LocationDataWriter final
{
    Q_DISABLE_COPY_MOVE(LocationDataWriter)
public:
    LocationDataWriter();
    ~LocationDataWriter();

    // Replaces any file at `path` with an empty one holding the tables, and starts one
    // transaction for the rows.
    bool create(const QString &path);
    bool addProvince(int id, const QString &name);
    // An empty area code is stored as no value.
    bool addCity(int id, int provinceId, const QString &name, const QString &telCode);
    bool addSimType(int id, const QString &name);
    // simTypeId 0: the data does not know the segment's network.
    bool addSegment(int id, int segment, int cityId, int simTypeId);
    // Commits, then rewrites the file compactly (VACUUM) and closes it.
    bool finish();

    QString error() const { return m_error; }

private:
    bool run(const QString &statement, const QVariantList &values);

    QString m_connection;
    // Each insert is prepared once: the segments are hundreds of thousands of rows.
    QHash<QString, QSqlQuery> m_prepared;
    QString m_error;
};
