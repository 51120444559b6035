#include "DialNumber.h"

#include <QRegularExpression>

namespace {

// Characters written inside a number to group its digits.
bool isSeparator(QChar c)
{
    static const QString separators = QStringLiteral(" -()（）.+\u3000\t");
    return separators.contains(c);
}

// The text after a label it begins with: one of the offered labels, else words that end in one
// or two digits glued to a letter ("家庭电话2", "Tel2:") and are followed by something else. A
// longer run of digits after a word is the number itself ("手机13912345678").
QString withoutLabel(const QString &written, const QStringList &labels)
{
    const QString text = written.trimmed();
    qsizetype longest = 0;
    for (const QString &label : labels) {
        if (!label.isEmpty() && label.size() > longest && text.startsWith(label))
            longest = label.size();
    }
    if (longest > 0)
        return text.mid(longest);
    static const QRegularExpression gluedLabel(QStringLiteral("^[^0-9]*\\p{L}[0-9]{1,2}(?=[^0-9])"));
    const QRegularExpressionMatch label = gluedLabel.match(text);
    return label.hasMatch() ? text.mid(label.capturedLength()) : text;
}

} // namespace

QString DialNumber::dialString(const QString &written, const QStringList &labels)
{
    QString digits;
    for (const QChar c : withoutLabel(written, labels)) {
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
