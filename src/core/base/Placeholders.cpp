#include "Placeholders.h"

QString Placeholders::filled(const QString &text, const QString &name, const QString &personal)
{
    // One pass: what is put in is never looked at again, so a name or a personal text that
    // happens to hold a mark reaches the customer as written.
    QString result;
    result.reserve(text.size() + name.size() + personal.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype hash = text.indexOf(QLatin1Char('#'), from);
        if (hash < 0)
            break;
        const QStringView rest = QStringView(text).mid(hash);
        const bool isName = rest.startsWith(Name);
        if (!isName && !rest.startsWith(Personal)) {
            result += QStringView(text).mid(from, hash + 1 - from);
            from = hash + 1;
            continue;
        }
        result += QStringView(text).mid(from, hash - from);
        result += isName ? name : personal;
        from = hash + Name.size();
    }
    result += QStringView(text).mid(from);
    return result;
}
