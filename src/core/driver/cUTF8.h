#pragma once

#include <QByteArray>
#include <QString>

// Text to the byte forms inside WAP payloads, as upper-case hex.
class cUTF8 final
{
public:
    static constexpr int CodePageUtf8 = 65001;
    static constexpr int CodePageAnsi = -1; // the system's ANSI code page: GBK (936) here
    static constexpr int CodePageGbk = 936;

    // UTF-8 bytes of the text as hex: 中 gives "E4B8AD", A gives "41"; empty for an empty text.
    QString EncodeUTF8(const QString &cnvUni) const;

    // The text in the multibyte code page `cpg` (65001, 936, or -1 for the ANSI code page), without a
    // terminating zero. `lFlags` are the conversion flags of the Windows call; none applies here.
    // Empty for a code page this program does not know.
    QByteArray WToA(const QString &st, int cpg, int lFlags = 0) const;

    // Each character's ANSI (GBK) code as hex: two digits for a single byte, four for a double byte
    // (A gives "41", 中 gives "D6D0"). A character GBK lacks gives "3F" ("?").
    QString EncodeURL(const QString &cnvUni) const;
};
