/*
 * Converts text to bytes in UTF-8 or GBK through WToA and shows those bytes as hex through hexOf,
 * two characters per byte.
 */
#include "cUTF8.h"

#include "HexDigits.h"
#include "core/base/Gbk.h"

namespace {

QString hexOf(const QByteArray &bytes)
{
    QString hex(bytes.size() * 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(hex.data());
    for (const char b : bytes)
        HexDigits::putOctet(out, static_cast<quint8>(b));
    return hex;
}

} // namespace

QString cUTF8::EncodeUTF8(const QString &cnvUni) const
{
    return hexOf(WToA(cnvUni, CodePageUtf8, 0));
}

QByteArray cUTF8::WToA(const QString &st, int cpg, int lFlags) const
{
    Q_UNUSED(lFlags)
    if (cpg == CodePageUtf8)
        return st.toUtf8();
    if (cpg == CodePageAnsi || cpg == CodePageGbk)
        return Gbk::encode(st);
    // Any other code page gives no bytes, so the hex forms of such text are empty too.
    return {};
}

QString cUTF8::EncodeURL(const QString &cnvUni) const
{
    return hexOf(WToA(cnvUni, CodePageAnsi, 0));
}
