#include "PhoneNumber.h"

namespace {

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'-':
    case u'.':
    case u'(':
    case u')':
    case 0x3000: // ideographic space
    case 0xFF08: // full-width brackets
    case 0xFF09:
    case 0xFF0D: // full-width hyphen
    case 0xFF0E: // full-width full stop
        return true;
    default:
        return false;
    }
}

} // namespace

QString PhoneNumber::normalised(const QString &text)
{
    QString digits;
    bool international = false;
    for (const QChar c : text.trimmed()) {
        if (isSeparator(c))
            continue;
        if (c == u'+' || c.unicode() == 0xFF0B) {
            if (international || !digits.isEmpty())
                return QString();
            international = true;
            continue;
        }
        const int value = c.digitValue();
        if (value < 0)
            return QString();
        digits += QChar(u'0' + value);
    }
    if (digits.isEmpty())
        return QString();
    if (international)
        digits.prepend(QStringLiteral("00"));
    if (digits.startsWith(QStringLiteral("0086")))
        digits.remove(0, 4);
    return digits;
}

QString PhoneNumber::listKey(const QString &text)
{
    QString key = normalised(text);
    if (key.isEmpty())
        return text.normalized(QString::NormalizationForm_KC).trimmed();
    // China's mobile numbers have eleven digits and begin with 1.
    if (key.size() == 13 && key.startsWith(QStringLiteral("861")))
        key.remove(0, 2);
    return key;
}
