/*
 * Reduces a list of addresses to those that pass as one plain address each and builds a mailto:
 * URL from them.
 */
#include "MailLink.h"

bool MailLink::isPlainAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // at <= 0 rejects a missing "@" or one at the start; for example, "a@b@c" fails on its second
    // "@".
    if (at <= 0 || at == address.size() - 1 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
        switch (c.unicode()) {
        case '?':
        case '&':
        case '#':
        case '%':
        case ';':
        case ',':
        case '<':
        case '>':
        case '"':
        case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

QStringList MailLink::plainAddresses(const QStringList &addresses)
{
    QStringList plain;
    for (const QString &a : addresses) {
        const QString t = a.trimmed();
        // Trimmed before the check, so surrounding blanks do not break the no-blank rule.
        if (!t.isEmpty() && isPlainAddress(t))
            plain.append(t);
    }
    return plain;
}

QUrl MailLink::linkTo(const QStringList &addresses)
{
    const QStringList plain = plainAddresses(addresses);
    if (plain.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The addresses are joined with ';' and given in decoded mode, so QUrl percent-encodes
    // whatever needs it.
    url.setPath(plain.join(QLatin1Char(';')), QUrl::DecodedMode);
    return url;
}
