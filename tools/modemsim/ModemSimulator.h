#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

// The modem as the host sees it over the serial line: it answers AT commands the way a GSM module
// (kind 0), a CDMA modem in text mode (kind 1) or a Nokia phone (kind 2) does, keeps a message
// store, takes messages to send and can be told to receive messages or to misbehave.
// The byte transport (a pseudo-terminal) is outside: feed() takes the host's bytes and output()
// carries the answers.
class ModemSimulator : public QObject
{
    Q_OBJECT
public:
    explicit ModemSimulator(int kind, QObject *parent = nullptr);

    int kind() const { return m_kind; }

    // Bytes written by the host.
    void feed(const QByteArray &bytes);

    // Control commands (one JSON object each), as the tests write them into the control file:
    //   {"cmd":"deliver","from":"13800138000","text":"你好"}   store a message and announce it
    //   {"cmd":"deliver","pdu":"0891..."}                        the same with a ready-made PDU
    //   {"cmd":"store", ...}                                     store without announcing (listing)
    //   {"cmd":"error","code":500,"count":2}                     the next sends fail with +CMS ERROR
    //   {"cmd":"refuse","to":"13912345678","code":21}            every send to that number fails
    //                                                            (21: the network rejects it)
    //   {"cmd":"silence","on":true}                              answer nothing
    //   {"cmd":"delay","ms":300}                                 wait before each answer
    //   {"cmd":"hangup"}                                         close the line
    //   {"cmd":"prompt","on":false}                              CDMA: no "> " after AT+CMGS
    void control(const QJsonObject &command);

    int storedCount() const { return int(m_store.size()); }
    int delayMs() const { return m_delayMs; }

signals:
    void output(const QByteArray &bytes);
    // One message the host asked to send, with what it said and how the simulator answered.
    void recorded(const QJsonObject &record);
    void hangupRequested();

private:
    struct Stored
    {
        bool read = false;
        QString pdu; // GSM and Nokia
        QString sender; // CDMA
        QString text; // CDMA
        QDateTime time;
    };

    void handleLine(const QByteArray &line);
    void handleCommand(const QString &command);
    void finishSubmit(const QByteArray &body);
    void reply(const QString &text);
    void ok() { reply(QStringLiteral("OK")); }
    void error() { reply(QStringLiteral("ERROR")); }
    void emitOutput(const QByteArray &bytes);
    void list(const QString &argument);
    void readMessage(int index);
    QByteArray cdmaHeaderAndBody(const QString &head, const Stored &m) const;
    int addToStore(const QJsonObject &command);

    int m_kind;
    bool m_echo = true;
    int m_mode = 0; // AT+CMGF
    QString m_smsc = QStringLiteral("+8613800100500");
    QByteArray m_buffer;
    QMap<int, Stored> m_store;
    int m_messageReference = 0;

    enum class Body { None, Pdu, Cdma } m_body = Body::None;
    int m_bodyLength = 0;
    // A modem gives up waiting for the message after a while, so a host that vanished after the
    // prompt does not leave it deaf to the next one's commands.
    QElapsedTimer m_bodyStarted;
    static constexpr int BodyTimeoutMs = 3000;
    QString m_submitCommand;
    QString m_cdmaTo;

    int m_errorCode = 0;
    int m_errorCount = 0;
    QMap<QString, int> m_refused; // destination → +CMS ERROR code
    bool m_silent = false;
    int m_delayMs = 0;
    bool m_cdmaPrompt = true;
    int m_reference = 0;
    int m_sequence = 0;
};
