#pragma once

#include "NumberLocation.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;

// Read-only look-ups in the number reference data (Communicate.dll): a mobile number's segment to
// its province, city, area code and card type, and the reverse look-ups by city and area code.
// Each locator holds a connection of its own, opened by open() and closed with the locator.
class NumberLocator final
{
    Q_DISABLE_COPY_MOVE(NumberLocator)
public:
    enum class Status { Found, NotFound, TooShort, Unavailable };

    struct Answer
    {
        Status status = Status::NotFound;
        NumberLocation location;
    };

    struct Counts
    {
        qint64 segments = 0;
        qint64 cities = 0;
        qint64 areaCodes = 0;
    };

    static inline const QString FileName = QStringLiteral("Communicate.dll");

    NumberLocator();
    ~NumberLocator();

    // Opens the file read-only; false (and error() says why) when it is missing, unreadable or
    // not number data.
    bool open(const QString &path);
    bool isOpen() const;
    QString error() const { return m_error; }

    // The segment of a number as people write it ("+86 139 1234 5678", "139-1234-5678",
    // "008613912345678"): its digits without China's 86 or 0086 in front, the first seven of them.
    // No value with fewer than seven digits.
    static std::optional<int> segmentOf(const QString &number);
    // An area code as typed, with the leading 0 it is stored with ("519" is "0519").
    static QString normalTelCode(const QString &code);

    Answer byNumber(const QString &number) const;
    Answer bySegment(int segment) const;
    // The first city of that name, typed with or without its ending ("深圳" finds 深圳市), and the
    // first city with that area code.
    Answer byCity(const QString &name) const;
    Answer byTelCode(const QString &code) const;

    Counts counts() const;

private:
    Answer firstCity(QSqlQuery *query, const QStringList &values) const;
    bool loadNames(const QSqlDatabase &db, QSqlError *error);
    void close();

    QString m_connection;
    // Prepared once when opened: a look-up is then only a bind and a step.
    std::unique_ptr<QSqlQuery> m_bySegment;
    std::unique_ptr<QSqlQuery> m_byCity;
    std::unique_ptr<QSqlQuery> m_byTelCode;
    QHash<int, NumberLocation> m_cities; // by City.ID, without card type
    QHash<int, QString> m_simTypes;
    QString m_error;
};
