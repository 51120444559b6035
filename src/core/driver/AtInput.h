#pragma once

#include "CdmaBinaryConverter.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

class AtTrace;

// What the modem has said and the driver has not yet taken apart: the bytes as text (a CDMA
// modem's binary records through the converter), split into lines, each marked as fresh when it
// began after the driver last wrote (only such a line can answer what was written). The text
// entry's prompt, which comes without a line end, is found at the start of the line still open.
class AtInput final
{
public:
    void append(const QByteArray &bytes);
    // A CDMA modem's listing or read is binary until its final result.
    void setBinary(bool on);
    // A new session: nothing received before is an answer to anything.
    void clear();
    bool isEmpty() const { return m_buffer.isEmpty(); }
    // The driver wrote to the modem: everything received so far answers nothing of it.
    void markWritten() { m_written = m_buffer.size(); }

    // Hands every complete line, in order, to `onLine` while `running` holds; the lines stay in
    // the buffer until compact(). False (and the buffer emptied) when `running` stopped holding.
    bool takeLines(const std::function<bool()> &running, const std::function<void(QStringView, bool)> &onLine);
    // Whether the line still open, past the lines taken, is the prompt ("> "), which it then takes;
    // `anyText` (a CDMA modem that may send none) counts any text at all as one.
    bool takePrompt(bool anyText);
    // Drops what was taken, and a line without end that has grown too long to be an answer.
    void compact(AtTrace &trace);

private:
    QString m_buffer;
    // Where the text begins that arrived after the last write, and where the lines taken end.
    qsizetype m_written = 0;
    qsizetype m_taken = 0;
    bool m_binary = false;
    CdmaBinaryConverter m_converter;
};
