/*
 * Replaces every U+0000 in a text with Replacement, returning the text untouched when it holds
 * none.
 */
#include "StorableText.h"

bool StorableText::needsCleaning(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

QString StorableText::clean(const QString &text)
{
    if (!needsCleaning(text))
        return text;
    QString cleaned = text;
    cleaned.replace(QChar(u'\0'), QChar(Replacement));
    return cleaned;
}
