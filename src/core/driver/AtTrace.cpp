/*
 * Keeps an optional trace file for one serial line. setFile opens it for appending, and sent,
 * received and note add time-stamped lines only while it is open, flushing after each one.
 */
#include "AtTrace.h"

#include "core/base/Clock.h"

bool AtTrace::setFile(const QString &fileName)
{
    // Closing first lets one call switch to another file or stop; an empty name returns true with
    // the trace off.
    if (m_file.isOpen())
        m_file.close();
    if (fileName.isEmpty())
        return true;
    m_file.setFileName(fileName);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

QString AtTrace::printable(const QByteArray &bytes)
{
    QString out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes are escaped one by one, so 0x01 0xE4 become \x01\xe4 (arg writes hex in lower
        // case); a backslash is doubled so escapes stay unambiguous.
        if (b == '\r')
            out += QLatin1String("\\r");
        else if (b == '\n')
            out += QLatin1String("\\n");
        else if (b == 26)
            out += QLatin1String("^Z");
        else if (b == '\\')
            out += QLatin1String("\\\\");
        else if (b < 0x20 || b >= 0x7F)
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(ch);
    }
    return out;
}

void AtTrace::write(char direction, const QByteArray &bytes)
{
    // Empty reads and writes leave no line.
    if (!m_file.isOpen() || bytes.isEmpty())
        return;
    const QString line = QStringLiteral("%1 %2 %3\n")
                             .arg(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                             .arg(QLatin1Char(direction))
                             .arg(printable(bytes));
    m_file.write(line.toUtf8());
    m_file.flush();
}

void AtTrace::note(const QString &text)
{
    if (!m_file.isOpen())
        return;
    m_file.write(QStringLiteral("%1 # %2\n")
                     .arg(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), text)
                     .toUtf8());
    m_file.flush();
}
