#pragma once

#include "DeviceKind.h"
#include "SmsMessage.h"

#include <QString>

// The one message a driver holds: its text with the placeholders filled in, the piece being sent,
// how often it was tried again, whether its text reached the modem (from then on it may have gone
// out, so it is never handed back for another device to send), and the texts that name it in the
// device's status line.
class MessageInHand final
{
public:
    MessageInHand();

    struct Request
    {
        qint64 id = 0; // the host's own key, which comes back with the result
        QString number;
        QString text; // with "#N#" and "#M#" still in it
        QString appellation; // replaces "#N#"; when empty, the mark is left out
        QString individuality; // replaces "#M#"; when empty, the mark is left out
        qint16 life = 0;
        bool flash = false;
    };
    // The text the recipient receives: the marks filled in, or left out where there is nothing
    // to put in them.
    static QString filledText(const Request &request);
    // Takes the message. `longAsOne`: a long text goes as one concatenated message; `countPieces`:
    // the pieces are counted first (for the status reports, which name piece n of m).
    void take(const Request &request, DeviceKind kind, bool longAsOne, bool countPieces);
    bool isEmpty() const { return m_sms.MessageText.isEmpty(); }
    qint64 id() const { return m_id; }
    SmsMessage &sms() { return m_sms; }
    const SmsMessage &sms() const { return m_sms; }
    // The message is done with (its result is being reported): nothing is in hand any more.
    void clear();

    bool textWritten() const { return m_textWritten; }
    void markTextWritten() { m_textWritten = true; }
    // One more try after a failed one, when `allowed` tries again are not used up yet.
    bool tryAgain(int allowed);
    // The piece just accepted, counted from 1, and how many there are (at least that many).
    int acceptPiece() { return ++m_pieceNo; }
    int pieceCount() const { return std::max(m_pieceCount, m_pieceNo); }

    QString kindLabel() const { return m_kindLabel; }
    // "正在向“张三”发送短信息中……" (`second`: the text itself is going out).
    QString sendingText(bool second) const;
    // "“张三”短信息" followed by `ending`.
    QString resultText(const QString &ending) const;

private:
    int countPieces(DeviceKind kind) const;
    QString who() const;

    qint64 m_id = 0;
    SmsMessage m_sms;
    QString m_appellation;
    QString m_kindLabel;
    qint16 m_resendCount = 0;
    bool m_textWritten = false;
    int m_pieceNo = 0;
    int m_pieceCount = 0;
    // The reference of the next long message: one more for each, starting anywhere, so that a phone
    // does not join the parts of two messages from one device after a restart.
    int m_concatReference = 0;
};
