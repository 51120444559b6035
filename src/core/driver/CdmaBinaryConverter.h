#pragma once

#include <QByteArray>
#include <QString>

// A CDMA modem sends a listed or read message's body as raw 16-bit characters. While the driver
// lists or reads, input goes through this converter: header lines stay text, the body line after a
// "+CMGR"/"+CMGL" header becomes hex digits, and nothing is returned until the answer is complete.
class CdmaBinaryConverter final
{
public:
    // Adds the new bytes and converts everything held so far; returns the text once the answer is
    // complete (CR LF "OK" CR LF, or an error answer), else an empty text and keeps the bytes.
    QString convert(const QByteArray &bytes);
    void clear() { m_accumulator.clear(); }
    bool isEmpty() const { return m_accumulator.isEmpty(); }

private:
    QByteArray m_accumulator;
};
