#pragma once

#include <QByteArray>
#include <QString>

// Decodes a text file the user hands the program (a CSV, a list of numbers). A byte-order mark
// decides first: UTF-8, UTF-16 little or big endian (what spreadsheet programs write for
// "Unicode text"). Without one the bytes are UTF-8 when they are valid UTF-8, else GBK, the code
// page of the files the Windows program made (a GBK text is almost never valid UTF-8). Decoding
// never fails: bytes that do not decode become U+FFFD.
class TextFileDecoder final
{
public:
    enum class Encoding { Gbk, Utf8, Utf16LE, Utf16BE };

    static QString decode(const QByteArray &bytes, Encoding *encoding = nullptr);
    // The encoding's name as the import dialog shows it ("GBK", "UTF-8", "UTF-16LE", "UTF-16BE").
    static QString name(Encoding encoding);
};
