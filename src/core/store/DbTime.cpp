/*
 * Converts between QDateTime and the fixed date-time text the database columns hold, and reads
 * back the date-only and ISO forms as well.
 */
#include "DbTime.h"

namespace DbTime {

QString toText(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString timeOfDay(const QTime &time)
{
    return QStringLiteral("1899-12-30 ") + time.toString(QStringLiteral("HH:mm:ss"));
}

QDateTime fromText(const QString &text)
{
    // The formats are tried from the most to the least exact. A date alone gives midnight, and
    // anything unreadable returns an invalid QDateTime.
    const QString t = text.trimmed();
    QDateTime moment = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!moment.isValid())
        moment = QDateTime::fromString(t, Qt::ISODate);
    return moment;
}

} // namespace DbTime
