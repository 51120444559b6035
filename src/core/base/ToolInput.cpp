/*
 * Validates raw command-line bytes and digit strings before any Qt conversion sees them; each
 * function returns an empty string or nullopt rather than a repaired value.
 */
#include "ToolInput.h"

#include <QByteArrayView>
#include <QStringDecoder>

QString ToolInput::invalidUtf8Argument(int argc, char *argv[])
{
    // argv[0] is the program path and is not checked.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView bytes(argv[i]);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes); // the decoding happens on conversion
        Q_UNUSED(text);
        if (!decoder.hasError())
            continue;
        const QByteArrayView previous = i > 1 ? QByteArrayView(argv[i - 1]) : QByteArrayView();
        // For "--text=<bad>" the part before "=" names the option; for "--text <bad>" the
        // preceding bare option does.
        if (bytes.startsWith("--") && bytes.contains('='))
            return QString::fromLatin1(bytes.first(bytes.indexOf('=')));
        if (previous.startsWith("--") && !previous.contains('='))
            return QString::fromLatin1(previous);
        return QStringLiteral("argument %1").arg(i);
    }
    return QString();
}

std::optional<int> ToolInput::integer(const QString &text, int min, int max)
{
    // Ten digits at most keep the accumulator below 10^10, well inside qint64, so the range check
    // runs before narrowing to int; leading zeros are accepted, and "007" gives 7.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < min || value > max)
        return std::nullopt;
    return int(value);
}
