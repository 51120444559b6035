#pragma once

#include "AtInput.h"
#include "AtLine.h"
#include "AtStep.h"
#include "AtTrace.h"
#include "DeviceKind.h"
#include "LinkState.h"
#include "MessageInHand.h"
#include "ModemInbox.h"
#include "SendResult.h"
#include "SerialPort.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

// The modem driver: one instance drives one phone or modem on one serial port with AT commands,
// holds at most one message, asks for the next by reporting SmsSendResult(0, IdlePoll) on every idle
// tick, and reports results, connection states and received messages. Everything runs on the caller's
// thread, driven by tick() (every 100 ms) and tickStop() (every 500 ms while the port starts up);
// events are raised synchronously from inside ticks and methods.
class SmsSDK : public QObject
{
    Q_OBJECT
public:
    explicit SmsSDK(std::unique_ptr<SerialPort> port, QObject *parent = nullptr);
    ~SmsSDK() override;

    // Configuration, in the order the host sets it when it connects a device.
    void setCommPort(qint16 port);
    qint16 CommPort() const;
    DeviceKind S_Equipment = DeviceKind::GsmPhone;
    void setPortSpeed(const QString &speed); // "115200" → settings "115200,N,8,1"
    QString PortSpeed() const; // the settings text up to the first comma
    QString portSettings() const { return m_settings; }
    QString S_SmsC; // service centre for AT+CSCA
    qint16 S_SendSpeed = 0; // minimum 100 ms ticks between two send commands; 0 = no limit
    qint16 S_AutoTautologySend = 0; // automatic resends after a failed send
    // Ask the network for a status report of every piece sent (GSM modules and phones in PDU
    // mode); off keeps the commands and PDUs as they are without it. Set before connecting.
    void setStatusReports(bool on) { m_statusReports = on; }
    bool statusReports() const { return m_statusReports; }
    // A text longer than one message goes as one concatenated message (parts with a header, which
    // the phone joins) instead of independent pieces. Not for CDMA modems: their text mode has no header.
    bool S_LongAsOne = false;
    void setEnabled(bool enabled);
    bool Enabled() const { return m_timer.isActive(); }
    QString Send_NET; // kept for the host
    qint32 Be_Send = 0; // kept for the host
    QString Tag; // kept for the host

    // ID is the host's own key for the message (the dispatcher's recipient row); it comes back
    // with the result.
    bool AddSMSsend(qint64 ID, const QString &InceptCode, const QString &Info, const QString &Appellation,
        const QString &Individuality, qint16 Life, qint16 AvoidOpen);
    // The orderly drop: reports a send in progress as failed, then Disconnected with the reason.
    void CutJoint(const QString &Result, DropCause cause = DropCause::Requested);
    // Why the driver last dropped; the host reads it when the Disconnected report arrives.
    DropCause dropCause() const { return m_dropCause; }

    // Called by the handler of InceptSMS, from inside it, when the host could not store the
    // message: it is not deleted from the device, so the next start-up listing reports it again.
    void keepOnDevice() { m_keepRequested = true; }
    // Reads the messages kept on the device in this session once more (the host can store them
    // again), so they need not wait for the next start-up listing.
    void readKeptAgain();
    // The user data header (with its length octet) of the message InceptSMS is reporting, empty
    // when it has none; read it from inside the handler. It says which part of a long message
    // this is.
    QByteArray receivedUdh() const { return m_receivedUdh; }

    // Timer work; the program's timers call these, tests call them directly.
    void tick();
    void tickStop();

    // Every line sent and received, time-stamped, into a file; empty name: off (the default).
    bool setTraceFile(const QString &fileName);
    QString traceFile() const { return m_trace.isOn() ? m_trace.fileName() : QString(); }
    // A line into the AT trace (when it is on), for the host's notes on this device's events.
    void traceNote(const QString &text);

    // Read-only views of the session, for the device window and tests.
    bool isStartingUp() const { return m_timerStop.isActive(); }
    bool isRunning() const { return m_timer.isActive() || m_timerStop.isActive(); }
    QString currentStep() const { return AtStep::name(m_step); }
    bool hasMessage() const { return !m_message.isEmpty(); }
    qint64 messageId() const { return m_message.id(); }
    QString messageText() const { return m_message.sms().MessageText; }
    QString kindLabel() const { return m_message.kindLabel(); }
    qint16 speedTicks() const { return m_speedTicks; }
    SerialPort *port() const { return m_port.get(); }
    // The signal strength the modem last reported (0-31), -1 while unknown.
    int signalQuality() const { return m_signal; }

    // Status texts the host shows or passes to CutJoint.
    static inline const QString ConnectedText = QStringLiteral("GSM/CDMA设备已连接");
    static inline const QString DisconnectedText = QStringLiteral("GSM/CDMA设备已断开");
    static inline const QString PortInUseText = QStringLiteral("连接端口被占用，无法与设备建立连接！");
    static inline const QString PortMissingText = QStringLiteral("连接端口在本计算机中无效，无法与设备建立连接！");
    // Filed in place of the text of a received record that cannot be decoded, followed by the record.
    static inline const QString UnreadableText = QStringLiteral("无法识别的短信息：");
    static inline const QString NoSimText = QStringLiteral("设备中没有SIM卡，无法与设备建立连接！请检查");
    static inline const QString SimPinText = QStringLiteral("设备中的SIM卡需要输入PIN码，无法与设备建立连接！请检查");
    // A port that exists but cannot be opened as a serial line; %1 is the system's reason.
    static inline const QString PortOpenFailText = QStringLiteral("连接端口无法打开（%1），无法与设备建立连接！");

signals:
    void SmsSendResult(qint64 ID, SendResult Result);
    void ComFettle(LinkState Lamp, const QString &Fettle);
    void InceptSMS(const QString &SMS_Code, const QString &Sms_MSG, const QDateTime &SMS_Time);
    // The device has been brought up and is ready for work (reported right after the Connected
    // state with its text).
    void linkReady();
    // The modem reported its signal strength (0-31; -1: it does not know).
    void signalQualityChanged(int quality);
    // With status reports on: piece `part` of `count` of message ID went to `number` and the modem
    // gave it `reference` ("+CMGS: <mr>"); its report will name that reference.
    void pieceReference(qint64 ID, const QString &number, int reference, int part, int count);
    // A status report came ("+CDS", or a stored one read after "+CDSI" or in the start-up listing).
    // `status` is TP-ST; `when` the discharge time (the centre's time stamp when that is missing).
    void statusReport(int reference, const QString &number, int status, const QDateTime &when);

private:
    using Step = AtStep::Id;
    // What follows the cancelled text entry.
    enum class AfterEscape : quint8 { Resend, Reinitialise };
    // What the modem has said to the piece in hand since its text was written.
    enum class PieceAnswer : quint8 { None, Accepted, Refused };

    void SendStep(Step step, LinkState lamp, const QString &fettle, int retries, int seconds);
    void ProcessInput();
    void handleLine(QStringView line, bool fresh);
    void unsolicited(const AtLine &kind, QStringView line);
    void applyRules(const AtLine &kind, QStringView line);
    void stepTimedOut();
    void retry(const QString &retryText);
    void sendAnswer(const AtLine &kind, QStringView line);
    void pieceAccepted();
    void pieceFailed(int cmsCode);
    void pieceTimedOut();
    void abandonEntry(AfterEscape next);
    void afterEscape();
    void skipRecord(const QString &why);
    QString failText(const QString &text) const;
    void connected();
    void finish(SendResult result, const QString &text);
    void drop(const QString &reason) { CutJoint(reason, DropCause::Fault); }
    void prompt();
    void openPort();
    void readPort();
    // Writes to the modem; everything received before it can no longer be its answer.
    void writePort(const QByteArray &bytes);
    void ParseReceived(const QString &record);
    void handleStatusRecord(QStringView record);
    QString commandFor(Step step);

    std::unique_ptr<SerialPort> m_port;
    QTimer m_timer;
    QTimer m_timerStop;
    QString m_settings = QStringLiteral("9600,N,8,1");
    AtTrace m_trace;

    // Session state.
    Step m_step = Step::None;
    qint16 m_stepTicks = 0;
    qint16 m_stepRetries = 0;
    bool m_lineReady = false;
    bool m_workReady = false;
    AtInput m_input;
    // The line after a direct delivery ("+CMT:") is its record, not an answer.
    bool m_skipRecordLine = false;
    AfterEscape m_afterEscape = AfterEscape::Resend;
    // The start-up sequence after a hung send: the stored messages were listed already.
    bool m_reinitialising = false;
    AtLine::SimProblem m_simProblem = AtLine::SimProblem::None;
    int m_signal = -1;
    bool m_dropping = false;
    ModemInbox m_inbox;
    qint16 m_initCountdown = 0;
    qint16 m_speedTicks = 0;
    DropCause m_dropCause = DropCause::Requested;
    // The header of the record being reported, and whether its host asked to keep it.
    QByteArray m_receivedUdh;
    bool m_keepRequested = false;

    MessageInHand m_message;
    // The text went out and the modem has not answered it: it may still be taking text.
    bool m_entryOpen = false;
    PieceAnswer m_pieceAnswer = PieceAnswer::None;

    // Status reports: asked for, the reference of the piece in hand, and whether the record line
    // after "+CDS:" is due.
    bool m_statusReports = false;
    int m_pieceReference = -1;
    bool m_statusRecordNext = false;
};
