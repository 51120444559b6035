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

    // The networks the program tells apart, by the carrier that runs a segment's cards.
    enum class Network { Unknown, MobileGsm, UnicomGsm, UnicomCdma };

    struct Segment
    {
        qint64 id = 0;
        int code = 0; // the first seven digits
        QString simType; // the carrier table's card type; empty when the data has none
        bool used = false;
        Network network() const { return networkOf(simType); }
    };

    // How many segments each network holds (by card type); segments of no known carrier are in
    // none of them.
    struct NetworkCounts
    {
        qint64 mobileGsm = 0;
        qint64 unicomGsm = 0;
        qint64 unicomCdma = 0;
    };

    enum class CityField { Name, TelCode, PostalCode };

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

    // The network of a card type of the carrier table ("中国移动", "中国联通", "中国电信").
    static Network networkOf(const QString &simType);
    // "移动GSM", "联通GSM", "联通CDMA"; empty for an unknown network.
    static QString networkText(Network network);
    // "1391234xxxx".
    static QString segmentText(int code);

private:
    std::optional<QList<City>> cities(const QString &column, const QStringList &values) const;

    QString m_connection;
    bool m_open = false;
    QString m_error;
};
