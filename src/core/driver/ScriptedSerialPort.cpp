/*
 * Fakes a serial line in memory: writes are recorded and passed to a responder, and readAll hands
 * back everything pushed so far at once.
 */
#include "ScriptedSerialPort.h"

QList<QByteArray> ScriptedSerialPort::takeWrites()
{
    QList<QByteArray> out;
    out.swap(m_writes);
    return out;
}

SerialPort::OpenError ScriptedSerialPort::open()
{
    // A missing device comes before any scripted open error, so a test that sets both gets
    // NotFound.
    if (!m_exists)
        return OpenError::NotFound;
    if (m_openError != OpenError::None)
        return m_openError;
    m_open = true;
    ++m_openCount;
    return OpenError::None;
}

QByteArray ScriptedSerialPort::readAll()
{
    QByteArray out;
    out.swap(m_input);
    return out;
}

bool ScriptedSerialPort::write(const QByteArray &bytes)
{
    if (!m_open)
        return false;
    m_writes.append(bytes);
    if (m_responder)
        m_responder(bytes);
    return true;
}

void ScriptedSerialPort::answerInstantly()
{
    setResponder([this](const QByteArray &written) {
        // Answers are chosen by the command's prefix; a write ending in Ctrl-Z is a message text,
        // answered with a fixed reference.
        if (written.startsWith("AT+CMGS="))
            pushInput("\r\n> ");
        else if (written.endsWith('\x1a'))
            pushInput("\r\n+CMGS: 12\r\n\r\nOK\r\n");
        else
            pushInput("\r\nOK\r\n");
    });
}
