/*
 * Picks the encoding of a byte buffer by its byte-order mark, then by a strict UTF-8 trial, and
 * falls back to GBK; the choice is reported through the optional out-parameter.
 */
#include "TextFileDecoder.h"

#include "Gbk.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

struct Mark
{
    QByteArrayView bytes;
    TextFileDecoder::Encoding encoding;
    QStringDecoder::Encoding decoder;
};

const Mark Marks[] = {
    { "\xEF\xBB\xBF", TextFileDecoder::Encoding::Utf8, QStringDecoder::Utf8 },
    { "\xFF\xFE", TextFileDecoder::Encoding::Utf16LE, QStringDecoder::Utf16LE },
    { "\xFE\xFF", TextFileDecoder::Encoding::Utf16BE, QStringDecoder::Utf16BE },
};

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QString TextFileDecoder::decode(const QByteArray &bytes, Encoding *encoding)
{
    // Marks are tried in table order, and the mark's bytes are cut off before decoding so they
    // never appear as a leading character of the text.
    for (const Mark &mark : Marks) {
        if (bytes.startsWith(mark.bytes)) {
            if (encoding)
                *encoding = mark.encoding;
            // The decoder is told not to look for a mark of its own: the one found is skipped here.
            QStringDecoder decoder(mark.decoder, QStringDecoder::Flag::Stateless);
            return decoder.decode(QByteArrayView(bytes).sliced(mark.bytes.size()));
        }
    }
    // Pure ASCII skips the UTF-8 trial and is reported as GBK, as is empty input; GBK decodes
    // those bytes as the same ASCII characters.
    if (!isAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            if (encoding)
                *encoding = Encoding::Utf8;
            return text;
        }
    }
    if (encoding)
        *encoding = Encoding::Gbk;
    return Gbk::decode(bytes);
}

QString TextFileDecoder::name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Gbk:
        return QStringLiteral("GBK");
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}
