#pragma once

#include <QStringList>
#include <QUrl>

// The mailto: link handed to the desktop's mail program. Addresses come from contacts that may
// have been imported from anywhere, so each must be one plain address: one "@", text on both
// sides, and none of the characters a mail program reads as a header or attachment request
// ("?", "&", "#", "%"), no blanks and no control characters. What passes is percent-encoded by QUrl.
class MailLink final
{
public:
    static bool isPlainAddress(const QString &address);
    // The valid addresses among `addresses` (trimmed, empty ones skipped), in order.
    static QStringList plainAddresses(const QStringList &addresses);
    // "mailto:" + the addresses joined with ";"; an invalid URL when none is valid.
    static QUrl linkTo(const QStringList &addresses);
};
