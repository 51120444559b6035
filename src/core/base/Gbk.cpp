#include "Gbk.h"

#include <cerrno>
#include <iconv.h>

namespace {

// iconv descriptors are not thread-safe; one per thread keeps the codec usable from any thread.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one chunk; returns the number of input bytes consumed and appends the output.
    // Stops at the first byte sequence that cannot be converted (EILSEQ) or is incomplete (EINVAL).
    size_t convert(const char *in, size_t inLen, QByteArray &out, int &err)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(in);
        size_t left = inLen;
        err = 0;
        while (left > 0) {
            char buffer[4096];
            char *dst = buffer;
            size_t room = sizeof buffer;
            size_t r = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buffer, dst - buffer);
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                err = errno;
                break;
            }
        }
        return inLen - left;
    }

private:
    iconv_t m_cd;
};

Converter &decoder()
{
    thread_local Converter c("UTF-16LE", "CP936");
    return c;
}

Converter &encoder()
{
    thread_local Converter c("CP936", "UTF-16LE");
    return c;
}

bool isAscii(const QByteArray &bytes)
{
    for (char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

} // namespace

namespace Gbk {

QString decode(const QByteArray &bytes, bool *valid)
{
    if (valid)
        *valid = true;
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    Converter &c = decoder();
    if (!c.valid()) {
        if (valid)
            *valid = false;
        return QString::fromLocal8Bit(bytes);
    }
    QString result;
    const char *p = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        QByteArray utf16;
        int err = 0;
        size_t used = c.convert(p, left, utf16, err);
        result.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2));
        p += used;
        left -= used;
        if (err != 0 && left > 0) {
            if (valid)
                *valid = false;
            // One bad byte becomes one replacement character; the rest is decoded on.
            result.append(QChar(QChar::ReplacementCharacter));
            ++p;
            --left;
        }
    }
    return result;
}

QByteArray encode(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    Converter &c = encoder();
    if (!c.valid()) {
        if (ok)
            *ok = false;
        return text.toLocal8Bit();
    }
    QByteArray result;
    const char *p = reinterpret_cast<const char *>(text.utf16());
    size_t left = static_cast<size_t>(text.size()) * 2;
    while (left > 0) {
        int err = 0;
        size_t used = c.convert(p, left, result, err);
        p += used;
        left -= used;
        if (err != 0 && left > 0) {
            if (ok)
                *ok = false;
            result.append('?');
            // Skip a whole surrogate pair when the unencodable character is one.
            const char16_t unit = *reinterpret_cast<const char16_t *>(p);
            size_t skip = (QChar::isHighSurrogate(unit) && left >= 4) ? 4 : 2;
            p += skip;
            left -= skip;
        }
    }
    return result;
}

bool canEncode(const QString &text)
{
    bool ok = true;
    encode(text, &ok);
    return ok;
}

} // namespace Gbk
