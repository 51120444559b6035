#pragma once

#include <QByteArray>
#include <QString>

// Conversion between Unicode text and GBK (code page 936), the code page of the settings files,
// the device list, the pinyin table and the CSV/TXT files made by the Windows program.
namespace Gbk {

// Bytes that are not valid GBK become U+FFFD; decoding never fails. `valid`, when given, tells
// whether every byte was valid GBK.
QString decode(const QByteArray &bytes, bool *valid = nullptr);

// Characters that GBK cannot hold are reported through `ok` (set to false) and written as '?',
// so a caller can refuse to write a file that would lose text.
QByteArray encode(const QString &text, bool *ok = nullptr);

// True when every character of the text has a GBK code.
bool canEncode(const QString &text);

} // namespace Gbk
