#include "SmsSDK.h"

#include "AtArgument.h"
#include "AtSequence.h"
#include "CmsError.h"
#include "HexDigits.h"
#include "PduCodec.h"
#include "PduDecoder.h"
#include "StatusReport.h"
#include "core/base/Clock.h"

#include <algorithm>
#include <utility>

namespace {

const QString ConnectFailText = QStringLiteral("连接设备失败，可能是设置“端口”/“速率”错误 或 连接线接触不良。请检查");
const QString TimeoutText = QStringLiteral("连接设备超时，可能是设置“端口”/“速率”错误 或 连接线接触不良。请检查");
const QString SendFailDropText = QStringLiteral("发送短信息失败，可能是连接线接触不良 或 设备电池电量不足够。请检查");
const QString SendTimeoutText
    = QStringLiteral("发送短信息超时(001)，可能是连接线接触不良 或 设备电池电量不足够。请检查");
const QString CentreDropText
    = QStringLiteral("（设备已断开）发送短信息失败，可能是“短信息服务中心号码”设置错误，请更正。");

constexpr int KeepValue = 99;

// Cancels a text entry (the modem's answer to AT+CMGS); what follows is a command again.
constexpr char EscapeChar = '\x1b';
// How long the modem may take to answer the cancel (100 ms ticks): most say OK, some nothing.
constexpr qint16 EscapeTicks = 10;

// The send pause counts the 100 ms ticks of the driver's timer; its remainder is shown in seconds.
constexpr double TicksPerSecond = 10.0;

// A PDU as a modem gives it: hex digits only.
bool isHexRecord(QStringView line)
{
    const QStringView text = line.trimmed();
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return HexDigits::value(c.unicode()) >= 0; });
}

} // namespace

SmsSDK::SmsSDK(std::unique_ptr<SerialPort> port, QObject *parent)
    : QObject(parent)
    , m_port(std::move(port))
{
    m_timer.setInterval(100);
    m_timerStop.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &SmsSDK::tick);
    connect(&m_timerStop, &QTimer::timeout, this, &SmsSDK::tickStop);
}

SmsSDK::~SmsSDK()
{
    m_timer.stop();
    m_timerStop.stop();
    if (m_port && m_port->isOpen())
        m_port->close();
}

void SmsSDK::setCommPort(qint16 port)
{
    m_port->setComPort(port);
    if (!m_port->portExists())
        drop(PortMissingText);
}

qint16 SmsSDK::CommPort() const
{
    return qint16(m_port->comPort());
}

void SmsSDK::setPortSpeed(const QString &speed)
{
    m_settings = speed.trimmed() + QStringLiteral(",N,8,1");
    m_port->setBaudRate(speed.trimmed().toInt());
}

QString SmsSDK::PortSpeed() const
{
    return m_settings.section(QLatin1Char(','), 0, 0);
}

void SmsSDK::setEnabled(bool enabled)
{
    m_input.setBinary(false);
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

bool SmsSDK::setTraceFile(const QString &fileName)
{
    const bool ok = m_trace.setFile(fileName);
    if (ok && m_trace.isOn())
        m_trace.note(QStringLiteral("trace of COM%1 (%2), kind %3")
                         .arg(CommPort())
                         .arg(m_port->deviceName())
                         .arg(int(S_Equipment)));
    return ok;
}

bool SmsSDK::AddSMSsend(qint64 ID, const QString &InceptCode, const QString &Info, const QString &Appellation,
    const QString &Individuality, qint16 Life, qint16 AvoidOpen)
{
    // An empty text would mean "no message in hand" and sit here forever: refuse it, so the host
    // can record it as failed. That includes a text of nothing but marks that have no value.
    const MessageInHand::Request request { ID, InceptCode, Info, Appellation, Individuality, Life, AvoidOpen == 1 };
    if (!m_timer.isActive() || MessageInHand::filledText(request).isEmpty())
        return false;
    m_message.take(request, S_Equipment, S_LongAsOne, m_statusReports);
    m_workReady = true;
    return true;
}

void SmsSDK::traceNote(const QString &text)
{
    if (m_trace.isOn())
        m_trace.note(text);
}

void SmsSDK::CutJoint(const QString &Result, DropCause cause)
{
    // The host may drop the device again from inside the events raised here.
    if (m_dropping)
        return;
    m_dropping = true;
    m_dropCause = cause;
    // A text entry left open would swallow whatever the modem is sent next.
    if (m_step == Step::Send2 && m_entryOpen && m_port->isOpen())
        writePort(QByteArray(1, EscapeChar));
    m_entryOpen = false;
    const bool sending = m_step == Step::Send1 || m_step == Step::Send2 || (m_step == Step::Escape && hasMessage());
    m_step = Step::None;
    bool reported = false;
    if (sending && m_message.textWritten() && hasMessage()) {
        // The text reached the modem at least once, so it may have gone out: the number gets its
        // result now, while the driver still runs and the host takes it as one, and is never handed
        // to another device.
        const qint64 id = m_message.id();
        m_message.clear();
        reported = true;
        emit SmsSendResult(id, SendResult::TimedOut);
    }
    m_timer.stop();
    // A drop during the port's start-up pauses ends those too, so nothing is issued afterwards.
    m_timerStop.stop();
    if (sending && !reported)
        emit SmsSendResult(m_message.id(), SendResult::Failed);
    emit ComFettle(LinkState::Disconnected, Result);
    m_trace.note(QStringLiteral("dropped: %1").arg(Result));
    if (m_port->isOpen())
        m_port->close();
    m_dropping = false;
}

void SmsSDK::openPort()
{
    switch (m_port->open()) {
    case SerialPort::OpenError::None:
        break;
    case SerialPort::OpenError::InUse:
        drop(PortInUseText);
        return;
    case SerialPort::OpenError::NotFound:
        drop(PortMissingText);
        return;
    case SerialPort::OpenError::Other:
        // Not a serial line (or a driver that refuses it): say why; the host decides when to try again.
        drop(PortOpenFailText.arg(m_port->errorString()));
        return;
    }
    m_trace.note(QStringLiteral("port %1 open at %2").arg(m_port->deviceName(), m_settings));
    // A new session: nothing from an earlier one is an answer or a state of this one.
    m_input.clear();
    m_skipRecordLine = false;
    m_statusRecordNext = false;
    m_reinitialising = false;
    m_simProblem = AtLine::SimProblem::None;
    m_pieceAnswer = PieceAnswer::None;
    m_initCountdown = 5;
    m_timer.stop();
    m_timerStop.start();
}

void SmsSDK::tickStop()
{
    if (m_initCountdown > 0) {
        emit ComFettle(
            LinkState::Working, QStringLiteral("初始化计算机COM口中…") + QString(6 - m_initCountdown, QChar(0x2026)));
        --m_initCountdown;
        return;
    }
    m_timerStop.stop();
    // What the modem said while the port settled (boot lines, an old answer) is taken in before the
    // first command, so none of it can pass for that command's answer.
    readPort();
    m_lineReady = true;
    SendStep(Step::EchoOff, LinkState::Working, AtSequence::ConnectText1, 3, 2);
    m_timer.start();
}

void SmsSDK::readPort()
{
    if (m_port->bytesAvailable() < 1)
        return;
    const QByteArray bytes = m_port->readAll();
    m_trace.received(bytes);
    m_input.append(bytes);
}

void SmsSDK::tick()
{
    if (m_step != Step::None)
        --m_stepTicks;
    if (!m_port->isOpen()) {
        openPort();
        return;
    }
    if (m_port->lineLost()) {
        // The device went away under the open port (a USB modem unplugged, the line hung up).
        drop(PortMissingText);
        return;
    }
    // Counting stops at the limit, so the counter never overflows however long the device idles.
    if (S_SendSpeed > 0 && m_speedTicks < S_SendSpeed)
        ++m_speedTicks;
    readPort();
    if (!m_input.isEmpty())
        ProcessInput();
    if (!m_timer.isActive())
        return; // dropped while handling the input
    if (m_step != Step::None && m_stepTicks < 1) {
        stepTimedOut();
        if (!m_timer.isActive())
            return;
    }

    if (m_step != Step::None || !m_lineReady || !m_workReady)
        return;
    if (m_inbox.hasToRead())
        SendStep(Step::ReadNew, LinkState::Working, AtSequence::ReceivingText, 3, 5);
    else if (m_inbox.hasToDelete())
        SendStep(Step::DeleteNew, LinkState::Working, QString(), 3, 4);
    else if (m_message.isEmpty())
        emit SmsSendResult(0, SendResult::IdlePoll);
    else
        SendStep(Step::Send1, LinkState::Working, m_message.sendingText(false), 3, 2);
}

QString SmsSDK::commandFor(Step step)
{
    AtStep::Context context;
    context.kind = S_Equipment;
    context.serviceCentre = S_SmsC;
    context.statusReports = m_statusReports;
    context.readIndex = m_inbox.nextToRead();
    // The index leaves the list as its delete is sent; a failed delete is not repeated.
    if (step == Step::DeleteStored || step == Step::DeleteNew)
        context.deleteIndex = m_inbox.takeDelete();
    context.pduLength = m_message.sms().PduLengthText;
    return AtStep::command(step, context);
}

void SmsSDK::SendStep(Step step, LinkState lamp, const QString &fettle, int retries, int seconds)
{
    if (!m_lineReady)
        return;
    if (step != Step::None)
        m_lineReady = false;
    m_step = step;
    if (retries != KeepValue)
        m_stepRetries = qint16(retries);
    if (seconds != KeepValue)
        m_stepTicks = qint16(seconds * 10);

    if (step == Step::Send1 && S_SendSpeed != 0 && m_speedTicks < S_SendSpeed) {
        const double wait = (S_SendSpeed - m_speedTicks) / TicksPerSecond;
        emit ComFettle(LinkState::Connected,
            QStringLiteral("发送速度被限制，设备休息中……（%1秒）").arg(QString::number(wait, 'g', 15)));
        m_step = Step::None;
        m_lineReady = m_workReady = true;
        return;
    }
    if (step == Step::ServiceCentre && S_Equipment != DeviceKind::CdmaModem && !AtArgument::isServiceCentre(S_SmsC)) {
        // Only "+" and digits go into the command; the modem keeps the centre it has.
        m_trace.note(QStringLiteral("service centre not set, not a number: %1").arg(S_SmsC));
        m_lineReady = true;
        SendStep(Step::Storage, LinkState::Working, AtSequence::StorageText, 3, 2);
        return;
    }
    emit ComFettle(lamp, fettle);

    switch (step) {
    case Step::None:
    case Step::Escape:
        return;
    case Step::Send1: {
        m_workReady = false;
        SmsMessage &sms = m_message.sms();
        if (sms.PduText.isEmpty() || sms.PduLengthText.isEmpty()) {
            const BuildError error = sms.buildPiece(S_Equipment);
            if (error != BuildError::None) {
                // Nothing that cannot be encoded goes out: the message ends as failed (or, for a
                // number that is not a number, as invalid) and the device stays ready.
                m_trace.note(QStringLiteral("cannot encode: %1").arg(SmsMessage::errorText(error)));
                m_step = Step::None;
                m_lineReady = true;
                if (error == BuildError::InvalidNumber)
                    finish(SendResult::InvalidNumber,
                        m_message.resultText(QStringLiteral("短信息（发送失败“号码无效”）")));
                else
                    finish(SendResult::Failed, m_message.resultText(QStringLiteral("短信息（发送失败）")));
                return;
            }
            if (m_statusReports && S_Equipment != DeviceKind::CdmaModem)
                PduCodec::requestStatusReport(sms.PduText);
        }
        writePort(commandFor(step).toLatin1() + '\r');
        if (S_SendSpeed > 0)
            m_speedTicks = 0;
        return;
    }
    case Step::Send2:
        m_message.markTextWritten();
        m_entryOpen = true;
        m_pieceAnswer = PieceAnswer::None;
        m_pieceReference = -1;
        if (S_Equipment == DeviceKind::CdmaModem)
            writePort(m_message.sms().CdmaBytes);
        else
            writePort(m_message.sms().PduText.toLatin1() + '\x1a');
        return;
    case Step::ListAll:
        m_inbox.startListing();
        if (S_Equipment == DeviceKind::CdmaModem)
            m_input.setBinary(true);
        break;
    case Step::ReadNew:
        m_inbox.startReading();
        if (S_Equipment == DeviceKind::CdmaModem)
            m_input.setBinary(true);
        break;
    default:
        break;
    }
    const QString command = commandFor(step);
    if (!command.isEmpty())
        writePort(command.toLatin1() + '\r');
}

void SmsSDK::writePort(const QByteArray &bytes)
{
    m_trace.sent(bytes);
    m_port->write(bytes);
    m_input.markWritten();
}

void SmsSDK::ProcessInput()
{
    if (!m_input.takeLines(
            [this] { return m_timer.isActive(); }, [this](QStringView line, bool fresh) { handleLine(line, fresh); }))
        return;
    // A CDMA modem may never send a prompt: whatever came counts as one.
    if (m_step == Step::Send1 && m_input.takePrompt(S_Equipment == DeviceKind::CdmaModem))
        prompt();
    m_input.compact(m_trace);
}

void SmsSDK::handleLine(QStringView line, bool fresh)
{
    const AtLine kind = AtLine::classify(line);
    if (m_skipRecordLine) {
        m_skipRecordLine = false;
        const bool statusRecord = std::exchange(m_statusRecordNext, false);
        if (kind.kind == AtLine::Kind::Data && isHexRecord(line)) {
            if (statusRecord)
                handleStatusRecord(line);
            return; // the record of a direct delivery: in the trace, not an answer
        }
    }
    if (kind.isUnsolicited()) {
        unsolicited(kind, line);
        return;
    }
    if (kind.kind == AtLine::Kind::Echo)
        return;
    if (!fresh) {
        // It came before the command now running was written, so it cannot be that command's answer.
        if (m_trace.isOn())
            m_trace.note(QStringLiteral("late, answers nothing: %1").arg(line));
        return;
    }
    if (kind.kind == AtLine::Kind::Prompt) {
        if (m_step != Step::Send1)
            return; // only AT+CMGS is answered with a prompt
        prompt();
        // Whatever follows the prompt on its line came before the text was written.
        const QStringView rest = line.mid(line.indexOf(QLatin1Char('>')) + 1).trimmed();
        if (!rest.isEmpty())
            handleLine(rest, false);
        return;
    }
    m_lineReady = true;
    if (m_step != Step::None)
        applyRules(kind, line);
}

void SmsSDK::unsolicited(const AtLine &kind, QStringView line)
{
    switch (kind.kind) {
    case AtLine::Kind::NewMessage:
    case AtLine::Kind::NewStatusReport: {
        // "+CMTI: "SM",3": the storage index follows the first comma.
        m_inbox.announce(line.toString().section(QLatin1Char(','), 1).trimmed());
        return;
    }
    case AtLine::Kind::Signal:
        if (kind.code != m_signal) {
            m_signal = kind.code;
            emit signalQualityChanged(m_signal);
        }
        return;
    case AtLine::Kind::SimPinNeeded:
        m_simProblem = AtLine::SimProblem::PinNeeded;
        break;
    case AtLine::Kind::StatusReport:
        m_statusRecordNext = kind.carriesRecord;
        break;
    default:
        break;
    }
    m_skipRecordLine = kind.carriesRecord;
    if (m_trace.isOn())
        m_trace.note(QStringLiteral("status line: %1").arg(line));
}

void SmsSDK::prompt()
{
    m_lineReady = true;
    SendStep(Step::Send2, LinkState::Working, m_message.sendingText(true), 0, 10);
}

void SmsSDK::retry(const QString &retryText)
{
    if (m_stepRetries < 1) {
        drop(failText(ConnectFailText));
        return;
    }
    --m_stepRetries;
    SendStep(m_step, LinkState::Working, retryText, KeepValue, 2);
}

QString SmsSDK::failText(const QString &text) const
{
    switch (m_simProblem) {
    case AtLine::SimProblem::Missing:
        return NoSimText;
    case AtLine::SimProblem::PinNeeded:
        return SimPinText;
    case AtLine::SimProblem::None:
        break;
    }
    return text;
}

void SmsSDK::stepTimedOut()
{
    switch (m_step) {
    case Step::Send2:
        pieceTimedOut();
        return;
    case Step::Escape:
        afterEscape();
        return;
    case Step::Send1:
        // A CDMA modem may never send a prompt: the time running out counts as one.
        if (S_Equipment == DeviceKind::CdmaModem) {
            m_lineReady = true;
            prompt();
        } else {
            drop(failText(SendTimeoutText));
        }
        return;
    default:
        drop(failText(TimeoutText));
        return;
    }
}

void SmsSDK::applyRules(const AtLine &kind, QStringView line)
{
    // Nothing works without the card: named as such, not as a wrong port. The text's own answer is
    // the piece's result instead.
    if (m_step != Step::Send2) {
        const AtLine::SimProblem sim = kind.simProblem();
        if (sim != AtLine::SimProblem::None) {
            m_simProblem = sim;
            drop(failText(QString()));
            return;
        }
    }
    switch (m_step) {
    case Step::Send2:
        sendAnswer(kind, line);
        return;
    case Step::Escape:
        if (kind.isFinal())
            afterEscape();
        return;
    case Step::Send1:
        if (kind.isFailure()) {
            if (m_stepRetries < 1) {
                drop(SendFailDropText);
            } else {
                --m_stepRetries;
                SendStep(Step::Send1, LinkState::Working, m_message.sendingText(false), KeepValue, 2);
            }
        }
        return;
    case Step::ListAll:
    case Step::ReadNew:
        if (!kind.isFinal()) {
            if (const std::optional<QString> record = m_inbox.listingLine(line.toString(), S_Equipment, m_trace))
                ParseReceived(*record);
            return;
        }
        break;
    default:
        // Lines of an answer ("+CPMS: …") wait for its final result.
        if (!kind.isFinal())
            return;
        break;
    }

    AtSequence::Answer answer;
    answer.ok = kind.kind == AtLine::Kind::Ok;
    answer.refused = kind.kind == AtLine::Kind::CmsError || kind.kind == AtLine::Kind::CmeError;
    answer.retriesLeft = m_stepRetries >= 1;
    answer.kind = S_Equipment;
    answer.reinitialising = m_reinitialising;
    if (m_step == Step::ListAll || m_step == Step::ReadNew)
        m_input.setBinary(false);
    if (m_step == Step::ListAll && (answer.ok || answer.refused)) {
        if (answer.refused)
            m_trace.note(QStringLiteral("listing refused: %1").arg(line));
        // A message the host could not store stays on the device.
        m_inbox.listingDone();
    }
    if (m_step == Step::ReadNew && answer.ok)
        m_inbox.readDone();
    answer.hasToDelete = m_inbox.hasToDelete();
    const AtSequence::Next next = AtSequence::afterFinal(m_step, answer);
    switch (next.action) {
    case AtSequence::Next::Action::Step:
        SendStep(next.step, next.lamp, next.text, next.retries, next.seconds);
        break;
    case AtSequence::Next::Action::Retry:
        retry(next.text);
        break;
    case AtSequence::Next::Action::Connected:
        connected();
        break;
    case AtSequence::Next::Action::SkipRecord:
        skipRecord(line.toString());
        break;
    case AtSequence::Next::Action::Nothing:
        break;
    }
}

void SmsSDK::skipRecord(const QString &why)
{
    m_trace.note(QStringLiteral("record %1 not read (%2): left on the device").arg(m_inbox.current(), why));
    m_inbox.skipReading();
    SendStep(Step::None, LinkState::Connected, QString(), 1, 1);
}

void SmsSDK::readKeptAgain()
{
    m_inbox.readKeptAgain();
}

void SmsSDK::ParseReceived(const QString &record)
{
    // A stored status report is listed and read like a message; it is no message for the inbox.
    if (S_Equipment != DeviceKind::CdmaModem && StatusReport::isStatusReport(record)) {
        handleStatusRecord(record);
        return;
    }
    const ReceivedSms sms
        = S_Equipment == DeviceKind::CdmaModem ? PduDecoder::decodeCdmaRecord(record) : PduDecoder::decodePdu(record);
    // A record that cannot be read is still reported, raw, so that deleting it loses nothing.
    const bool readable = sms.complete() && !sms.sender.isEmpty();
    m_keepRequested = false;
    m_receivedUdh = readable ? sms.udh : QByteArray();
    emit InceptSMS(sms.sender, readable ? sms.text : UnreadableText + record.trimmed(), sms.timeStamp());
    m_receivedUdh.clear();
    if (m_keepRequested) {
        // The host has said why; the record is neither deleted nor read again in this session.
        m_keepRequested = false;
        m_inbox.keepCurrent();
        return;
    }
    if (!m_timer.isActive())
        return; // the host dropped the device from inside the event
    emit ComFettle(LinkState::Connected, QStringLiteral("收到来自“%1”的短信").arg(sms.sender));
}
void SmsSDK::handleStatusRecord(QStringView record)
{
    const StatusReport report = StatusReport::decode(record);
    if (report.reference < 0 || report.status < 0) {
        traceNote(QStringLiteral("unreadable status report (%1): %2").arg(report.error, record.trimmed()));
        return;
    }
    traceNote(QStringLiteral("status report: reference %1, number %2, status 0x%3")
                  .arg(report.reference)
                  .arg(report.recipient)
                  .arg(report.status, 2, 16, QLatin1Char('0')));
    QDateTime when = report.dischargeTime.isValid() ? report.dischargeTime : report.serviceTime;
    if (!when.isValid())
        when = Clock::now();
    emit statusReport(report.reference, report.recipient, report.status, when);
}

void SmsSDK::sendAnswer(const AtLine &kind, QStringView line)
{
    // "+CMGS: <mr>" says the network took the piece; the command ends with the final result after
    // it. Anything else that is not a final result (the modem echoing the text) is no answer.
    if (kind.kind == AtLine::Kind::Data) {
        if (line.startsWith(QLatin1String("+CMGS"))) {
            const bool refused = S_Equipment == DeviceKind::CdmaModem && line.trimmed() == QLatin1String("+CMGS:0");
            m_pieceAnswer = refused ? PieceAnswer::Refused : PieceAnswer::Accepted;
            bool isNumber = false;
            const int reference = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed().toInt(&isNumber);
            m_pieceReference = isNumber ? reference : -1;
        }
        return;
    }
    if (!kind.isFinal())
        return;
    m_entryOpen = false;
    if (m_pieceAnswer == PieceAnswer::Accepted)
        pieceAccepted();
    else
        pieceFailed(kind.kind == AtLine::Kind::CmsError ? kind.code : -1);
}

void SmsSDK::pieceAccepted()
{
    m_pieceAnswer = PieceAnswer::None;
    const int pieceNo = m_message.acceptPiece();
    SmsMessage &sms = m_message.sms();
    if (m_statusReports && S_Equipment != DeviceKind::CdmaModem && m_pieceReference >= 0)
        emit pieceReference(m_message.id(), sms.InceptCode, m_pieceReference, pieceNo, m_message.pieceCount());
    const bool wap = sms.kind() != MessageKind::Text;
    const qint16 parts = sms.PartCount;
    if (sms.pieceAccepted()) {
        m_lineReady = true;
        SendStep(Step::Send1, LinkState::Working, m_message.sendingText(false), 3, 2);
        return;
    }
    if (wap) {
        sms.clearParts();
        finish(SendResult::Sent,
            m_message.resultText(QStringLiteral("短信息（成功发送）—『割分为 %1 条短信』").arg(parts)));
    } else {
        finish(SendResult::Sent, m_message.resultText(QStringLiteral("短信息（成功发送）")));
    }
}

void SmsSDK::pieceFailed(int cmsCode)
{
    // A failed piece: "+CMS ERROR: n", "ERROR" or anything unexpected.
    m_pieceAnswer = PieceAnswer::None;
    if (S_SendSpeed > 0)
        m_speedTicks = S_SendSpeed;
    const CmsHandling handling = cmsHandling(cmsCode);
    if (handling == CmsHandling::InvalidNumber) {
        finish(SendResult::InvalidNumber, m_message.resultText(QStringLiteral("短信息（发送失败“号码无效”）")));
        return;
    }
    m_lineReady = true;
    if (m_message.tryAgain(S_AutoTautologySend)) {
        SendStep(Step::Send1, LinkState::Working,
            m_message.resultText(QStringLiteral("短信息（发送失败）正在进行重试中……")), 3, 2);
        return;
    }
    if (handling == CmsHandling::CentreFault) {
        m_message.clear();
        m_workReady = true;
        drop(CentreDropText);
        return;
    }
    finish(SendResult::Failed, m_message.resultText(QStringLiteral("短信息（发送失败）")));
}

void SmsSDK::pieceTimedOut()
{
    m_entryOpen = false;
    if (m_pieceAnswer == PieceAnswer::Accepted) {
        pieceAccepted(); // the final result after "+CMGS" never came; the network took the piece
        return;
    }
    if (m_pieceAnswer == PieceAnswer::Refused) {
        pieceFailed(-1);
        return;
    }
    // The modem took the text and said nothing: that is one try, and the entry is cancelled
    // before anything else is written.
    if (m_message.tryAgain(S_AutoTautologySend)) {
        abandonEntry(AfterEscape::Resend);
        emit ComFettle(LinkState::Working, m_message.resultText(QStringLiteral("短信息（发送超时）正在进行重试中……")));
        return;
    }
    // Every try is used up: the number is recorded as failed (it may have gone out, so it is never
    // offered again) and the modem, which may be stuck, is brought up afresh.
    abandonEntry(AfterEscape::Reinitialise);
    const QString text = m_message.resultText(QStringLiteral("短信息（发送超时）"));
    const qint64 id = m_message.id();
    m_message.clear();
    m_workReady = true;
    emit SmsSendResult(id, SendResult::TimedOut);
    if (m_timer.isActive())
        emit ComFettle(LinkState::Working, text);
}

void SmsSDK::abandonEntry(AfterEscape next)
{
    m_trace.note(QStringLiteral("no answer to the text: entry cancelled"));
    m_afterEscape = next;
    m_entryOpen = false;
    m_pieceAnswer = PieceAnswer::None;
    m_step = Step::Escape;
    m_stepRetries = 0;
    m_stepTicks = EscapeTicks;
    m_lineReady = false;
    writePort(QByteArray(1, EscapeChar));
}

void SmsSDK::afterEscape()
{
    m_step = Step::None;
    m_lineReady = true;
    if (m_afterEscape == AfterEscape::Resend) {
        SendStep(Step::Send1, LinkState::Working, m_message.sendingText(false), 3, 2);
        return;
    }
    m_reinitialising = true;
    SendStep(Step::EchoOff, LinkState::Working, AtSequence::ConnectText1, 3, 2);
}

void SmsSDK::finish(SendResult result, const QString &text)
{
    const qint64 id = m_message.id();
    m_message.clear();
    m_workReady = m_lineReady = true;
    // The step is over before the host hears of it, so a host that hands over the next message
    // (or drops the device) from inside the event finds the driver ready.
    m_step = Step::None;
    emit SmsSendResult(id, result);
    if (!m_timer.isActive() && !m_timerStop.isActive())
        return; // the host dropped the device from inside the event
    SendStep(Step::None, LinkState::Connected, text, 0, 0);
}

void SmsSDK::connected()
{
    m_reinitialising = false;
    SendStep(Step::None, LinkState::Connected, ConnectedText, 1, 1);
    if (S_SendSpeed > 0)
        m_speedTicks = S_SendSpeed;
    m_message.sms().clearParts();
    m_workReady = m_lineReady = true;
    emit linkReady();
}
