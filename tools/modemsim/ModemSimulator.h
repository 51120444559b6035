#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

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
    // The faults of modems in the field:
    //   {"cmd":"unsolicited","text":"^RSSI:17"}                  one status line of its own, now
    //   {"cmd":"unsolicited","text":"^RSSI:17","every":3000,"before":true,"afterPrompt":true}
    //                                                            that line every 3 s, before every
    //                                                            answer and right after every "> "
    //                                                            (0 / false switch each off)
    //   {"cmd":"hang"}                                           every send from now on is taken
    //                                                            (and goes out) but never answered,
    //                                                            until the host writes ESC
    //   {"cmd":"hang","count":2}                                 the same for the next two sends
    //   {"cmd":"readError","code":321,"count":2}                 the next two reads or listings
    //                                                            fail with +CMS ERROR
    //   {"cmd":"sim","state":"absent"}                           no SIM: SMS commands fail with
    //                                                            +CMS ERROR: 310 ("cme":true:
    //                                                            +CME ERROR: 10); "pin": SIM PIN
    //                                                            required until AT+CPIN="1234";
    //                                                            "ready"
    //   {"cmd":"deliver",...,"duringSend":true}                  held back and announced during
    //                                                            the next send, between its text
    //                                                            and its answer (at most 5 s later)
    //   {"cmd":"vanish","back":2000}                             the line goes away, and comes
    //                                                            back after 2 s (no "back": never)
    //   {"cmd":"back"}                                           the line is there again
    //   {"cmd":"escape","answer":false}                          ESC in a text says nothing (the
    //                                                            default answers OK)
    //   {"cmd":"reports","mode":"delivered"}                     status reports for sends that ask
    //                                                            for one (TP-SRR), as AT+CNMI's ds
    //                                                            says ("+CDS" or "+CDSI"): see
    //                                                            setReports()
    void control(const QJsonObject &command);

    // What the network says of the sends that ask for a status report: "delivered", "failed:CODE"
    // (TP-ST, decimal or 0x hex), "late:SECONDS" (delivered that much later) or "never" (the
    // default). False for anything else (the mode stays).
    bool setReports(const QString &mode);

    int storedCount() const { return int(m_store.size()); }
    int delayMs() const { return m_delayMs; }
    // False while the modem has vanished: it reads nothing and says nothing.
    bool isPresent() const { return !m_gone; }

signals:
    void output(const QByteArray &bytes);
    // One message the host asked to send, with what it said and how the simulator answered.
    void recorded(const QJsonObject &record);
    void hangupRequested();
    // The line went away; it comes back with cameBack() (the same modem, its store kept).
    void vanished();
    void cameBack();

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
    // The identification, character set, power and storage queries every GSM client sends at
    // start, answered as a typical module does; false for anything else.
    bool answerStandard(const QString &body, const QString &rawBody);
    void finishSubmit(const QByteArray &body);
    void reply(const QString &text);
    void ok() { reply(QStringLiteral("OK")); }
    void error() { reply(QStringLiteral("ERROR")); }
    void emitOutput(const QByteArray &bytes);
    void list(const QString &argument);
    void readMessage(int index);
    QByteArray cdmaHeaderAndBody(const QString &head, const Stored &m) const;
    int addToStore(const QJsonObject &command);
    void unsolicited();
    void statusBeforeAnswer();
    // Text entry ended by ESC: nothing is sent.
    void cancelEntry();
    // The SMS commands fail while the SIM is missing or locked; true when this one did.
    bool refusedBySim(const QString &body);
    void setUnsolicited(const QJsonObject &command);
    void vanish(int backAfterMs);
    void comeBack();
    // Sends (or, with ds=2, stores and announces) the status report of one accepted send.
    void reportSubmit(int reference, const QString &recipient, const QDateTime &sent);
    void sendStatusReport(int reference, const QString &recipient, int status, const QDateTime &sent);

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

    QString m_statusText = QStringLiteral("^RSSI:17");
    QTimer m_statusTimer;
    bool m_statusBeforeAnswers = false;
    bool m_statusAfterPrompt = false;
    // Sends to leave unanswered: a count, or every one until ESC.
    int m_hangCount = 0;
    bool m_hangUntilEscape = false;
    bool m_escapeAnswers = true;
    int m_readErrorCode = 0;
    int m_readErrorCount = 0;
    enum class Sim { Ready, Absent, PinRequired } m_sim = Sim::Ready;
    bool m_simErrorIsCme = false;
    QString m_pin = QStringLiteral("1234");
    QList<QJsonObject> m_deliverDuringSend;
    static constexpr int DuringSendWaitMs = 5000;
    bool m_gone = false;
    QString m_charset = QStringLiteral("GSM");
    int m_power = 1;

    enum class Reports { Never, Delivered, Failed, Late } m_reports = Reports::Never;
    int m_reportStatus = 0;
    int m_reportLateMs = 0;
    int m_reportRouting = 0; // AT+CNMI's ds: 0 none, 1 "+CDS" in the line, 2 stored with "+CDSI"
};
