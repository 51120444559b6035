/*
 * Measures an editor text in characters or a WAP push in bytes, turns the length into a message
 * count, and formats both for the status bar.
 */
#include "LengthCounter.h"

#include <QList>

namespace LengthCounter {

namespace {

QString shown(const QString &label, int length, int count)
{
    if (count <= 1)
        return label + QString::number(length);
    // More than one message adds the count: 100 characters, not joined, gives "字符数：100 （分 2 条发送）".
    return QStringLiteral("%1%2 （分 %3 条发送）").arg(label).arg(length).arg(count);
}

} // namespace

int characters(const QString &text)
{
    // Characters as a phone counts them: a pair of surrogates is one.
    return int(text.toUcs4().size());
}

int wapBytes(const QString &url, const QString &title)
{
    int bytes = 24;
    for (const uint c : (url + title).toUcs4())
        bytes += (c >= 1 && c <= 0x7F) ? 1 : 3;
    return bytes;
}

int pieces(int length, int size)
{
    return length <= 0 ? 0 : (length + size - 1) / size;
}

int textPieces(const QString &text, bool joined)
{
    const int length = characters(text);
    // With `joined`, 71 characters use parts of 67, so (71 + 66) / 67 = 2; exactly 70 characters
    // stays at 1.
    return pieces(length, joined && length > TextSize ? JoinedPartSize : TextSize);
}

QString textCounter(const QString &text, bool joined)
{
    return shown(QStringLiteral("字符数："), characters(text), textPieces(text, joined));
}

QString wapCounter(const QString &url, const QString &title)
{
    const int bytes = wapBytes(url, title);
    return shown(QStringLiteral("字节数："), bytes, pieces(bytes, WapSize));
}

} // namespace LengthCounter
