#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The number segments of the reference database as the number generator browses them: provinces,
// their cities with segment counts, a city's segments, and the in-use mark the generator keeps on
// a segment. Opens a connection of its own for as long as it lives.
class SegmentCatalog final
{
public:
    struct City
    {
        qint64 id = 0;
        QString name;
        QString telCode;
        QString postalCode;
        qint64 segments = 0;
    };

    struct Segment
    {
        qint64 id = 0;
        int code = 0; // the first seven digits
        QString simType;
        bool used = false;
    };

    // How many segments each network holds.
    struct NetworkCounts
    {
        qint64 mobileGsm = 0;
        qint64 unicomGsm = 0;
        qint64 unicomCdma = 0;
    };

    enum class CityField { Name, TelCode, PostalCode };
    enum class Network { MobileGsm, UnicomGsm, UnicomCdma };

    explicit SegmentCatalog(const QString &file);
    ~SegmentCatalog();
    Q_DISABLE_COPY_MOVE(SegmentCatalog)

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    NetworkCounts networkCounts() const;
    QStringList provinces() const;
    // Failed queries give no value, so that the window keeps its lists as they were.
    std::optional<QList<City>> citiesOfProvince(const QString &province) const;
    std::optional<QList<City>> citiesBy(CityField field, const QString &text) const;
    std::optional<QList<Segment>> segmentsOfCity(qint64 cityId) const;
    bool setUsed(qint64 segmentId, bool used);

    static Network networkOf(int code);
    static QString networkText(int code);
    // "1391234xxxx".
    static QString segmentText(int code);

private:
    std::optional<QList<City>> cities(const QString &where, const QString &value) const;

    QString m_connection;
    bool m_open = false;
    QString m_error;
};
