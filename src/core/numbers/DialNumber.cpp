#include "DialNumber.h"

namespace {

// Characters written inside a number to group its digits.
bool isSeparator(QChar c)
{
    static const QString separators = QStringLiteral(" -()（）.+\u3000\t");
    return separators.contains(c);
}

} // namespace

QString DialNumber::dialString(const QString &written)
{
    QString digits;
    for (const QChar c : written) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
            continue;
        }
        // Before the first digit anything is a label ("电话：", "Tel"); after it, anything but a
        // separator begins an extension or a second number.
        if (!digits.isEmpty() && !isSeparator(c))
            break;
    }
    return digits;
}
