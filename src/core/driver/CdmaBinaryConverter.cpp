#include "CdmaBinaryConverter.h"

QString CdmaBinaryConverter::convert(const QByteArray &bytes)
{
    m_accumulator.append(bytes);
    static const char hexDigits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(m_accumulator.size() * 2);
    bool hexMode = false;
    bool headerPending = false;
    bool complete = false;
    const qsizetype n = m_accumulator.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(m_accumulator[i]);
        const bool crlf = b == '\r' && i + 1 < n && m_accumulator[i + 1] == '\n';
        if (hexMode) {
            if (crlf) {
                out += QLatin1String("\r\n");
                ++i;
                hexMode = false;
            } else if (b == '\r' && i + 1 == n) {
                break; // the byte after it decides
            } else {
                out += QLatin1Char(hexDigits[b >> 4]);
                out += QLatin1Char(hexDigits[b & 0xF]);
            }
            continue;
        }
        if (crlf && headerPending) {
            out += QLatin1String("\r\n");
            ++i;
            hexMode = true;
            headerPending = false;
            continue;
        }
        out += QChar(b);
        if (out.endsWith(QLatin1String("+CMGR")) || out.endsWith(QLatin1String("+CMGL")))
            headerPending = true;
        // The final answer: OK, or an error, which must reach the session too instead of leaving
        // the step to run out of time.
        // Complete only with the line end after it, so that no half answer reaches the session.
        if (out.endsWith(QLatin1String("\r\nOK\r\n")) || out.endsWith(QLatin1String("\r\nERROR\r\n")))
            complete = true;
        if (b == '\n') {
            const qsizetype start = out.lastIndexOf(QLatin1Char('\n'), out.size() - 2) + 1;
            const QStringView line = QStringView(out).mid(start);
            if (line.startsWith(QLatin1String("+CMS ERROR")) || line.startsWith(QLatin1String("+CME ERROR")))
                complete = true;
        }
    }
    if (!complete)
        return QString();
    m_accumulator.clear();
    return out;
}
