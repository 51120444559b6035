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

// What an entered number may be written with besides its digits: spaces, dashes and brackets.
bool isEntrySeparator(QChar c)
{
    return c != u'.' && c.unicode() != 0xFF0E && isSeparator(c);
}

bool isPlus(QChar c)
{
    return c == u'+' || c.unicode() == 0xFF0B;
}

// 0-9, ASCII or full-width; -1 for anything else (other scripts' digits are no telephone digits).
int digitOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return c.unicode() - 0xFF10;
    return -1;
}

PhoneNumber::Kind kindOfDigits(const QString &d)
{
    using Kind = PhoneNumber::Kind;
    const qsizetype n = d.size();
    if (d.startsWith(QLatin1String("106")) && n >= 5 && n <= PhoneNumber::MaxServiceDigits)
        return Kind::Service;
    if (n == 5 && d.startsWith(QLatin1String("10")))
        return Kind::Service;
    if (n == 11 && d.startsWith(u'1'))
        return Kind::Mobile;
    if (n >= 2 && d[0] == u'0' && d[1] != u'0') {
        // Area codes: 010 and 02x have two digits after the "0", all others three.
        const qsizetype area = d[1] == u'1' || d[1] == u'2' ? 2 : 3;
        const qsizetype local = n - 1 - area;
        if (local == 7 || local == 8)
            return Kind::FixedLine;
    }
    return Kind::Invalid;
}

} // namespace

PhoneNumber::Entry PhoneNumber::entry(const QString &text)
{
    Entry result;
    QString digits;
    bool plus = false;
    for (const QChar c : text.trimmed()) {
        if (isEntrySeparator(c))
            continue;
        if (isPlus(c)) {
            if (plus || !digits.isEmpty())
                return result;
            plus = true;
            continue;
        }
        const int value = digitOf(c);
        if (value < 0)
            return result;
        digits += QChar(u'0' + value);
    }
    bool countryCode = false;
    if (plus) {
        if (!digits.startsWith(QLatin1String("86")))
            return result; // another country
        digits.remove(0, 2);
        countryCode = true;
    } else if (digits.startsWith(QLatin1String("0086"))) {
        digits.remove(0, 4);
        countryCode = true;
    } else if (digits.startsWith(QLatin1String("86"))) {
        // No number of our own starts with 8: this is the country code written without "+".
        digits.remove(0, 2);
        countryCode = true;
    }
    if (countryCode && digits.size() >= 2 && digits[0] != u'0') {
        // Behind a country code a fixed-line number is written without its trunk "0":
        // +86 10 6552 1234 is 010 6552 1234, +86 755 8888 1234 is 0755 8888 1234.
        const bool beijing = digits.startsWith(QLatin1String("10")) && digits.size() == 10;
        if (beijing || digits[0] != u'1')
            digits.prepend(u'0');
    }
    result.kind = kindOfDigits(digits);
    if (result.valid())
        result.number = digits;
    return result;
}

bool PhoneNumber::writtenAsNumber(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (digitOf(c) >= 0)
            digit = true;
        else if (!isEntrySeparator(c) && !isPlus(c))
            return false;
    }
    return digit;
}

QString PhoneNumber::repeatKey(const QString &text)
{
    const Entry e = entry(text);
    return e.valid() ? e.number : text.trimmed();
}

QString PhoneNumber::normalised(const QString &text)
{
    QString digits;
    bool international = false;
    for (const QChar c : text.trimmed()) {
        if (isSeparator(c))
            continue;
        if (isPlus(c)) {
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
    if (const Entry e = entry(text); e.valid())
        return e.number;
    QString key = normalised(text);
    if (key.isEmpty())
        return text.normalized(QString::NormalizationForm_KC).trimmed();
    // China's mobile numbers have eleven digits and begin with 1.
    if (key.size() == 13 && key.startsWith(QStringLiteral("861")))
        key.remove(0, 2);
    return key;
}
