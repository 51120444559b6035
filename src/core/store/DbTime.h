#pragma once

#include <QDateTime>
#include <QString>

// Date and time columns hold text "yyyy-MM-dd HH:mm:ss", so that comparing texts compares moments.
// A time of day alone (daily messages) is stored on the zero date 1899-12-30.
namespace DbTime {

QString toText(const QDateTime &moment);
QString timeOfDay(const QTime &time);
QDateTime fromText(const QString &text);

} // namespace DbTime
