#include "SmsSDK.h"

#include "CmsError.h"
#include "PduDecoder.h"
#include "core/base/Clock.h"

namespace {

const QString ConnectText1 = QStringLiteral("与GSM/CDMA设备建立连接中……");
const QString ConnectText2 = QStringLiteral("与GSM/CDMA设备建立连接中…………");
const QString ParamsText = QStringLiteral("设置GSM/CDMA设备通信参数中…………");
const QString StorageText = QStringLiteral("正在设置GSM/CDMA设备中的内存区……");
const QString ListText = QStringLiteral("正在读取GSM/CDMA设备中已存短信…………");
const QString DeleteStoredText = QStringLiteral("正在删除GSM/CDMA设备中已存短信息…………");
const QString InitAckText = QStringLiteral("正在读取GSM/CDMA设备中已存短信………………");
const QString IndicationsText = QStringLiteral("启动GSM/CDMA设备即时接收短信功能…………");
const QString ReceivingText = QStringLiteral("正在接收短信息…………");
const QString ReadRetryText = QStringLiteral("正在读取GSM/CDMA设备刚收到短信息…………");
const QString ConnectFailText = QStringLiteral("连接设备失败，可能是设置“端口”/“速率”错误 或 连接线接触不良。请检查");
const QString TimeoutText = QStringLiteral("连接设备超时，可能是设置“端口”/“速率”错误 或 连接线接触不良。请检查");
const QString SendFailDropText = QStringLiteral("发送短信息失败，可能是连接线接触不良 或 设备电池电量不足够。请检查");
const QString SendTimeoutText
    = QStringLiteral("发送短信息超时(001)，可能是连接线接触不良 或 设备电池电量不足够。请检查");
const QString CentreDropText
    = QStringLiteral("（设备已断开）发送短信息失败，可能是“短信息服务中心号码”设置错误，请更正。");

constexpr int KeepValue = 99;

// The send pause counts the 100 ms ticks of the driver's timer; its remainder is shown in seconds.
constexpr double TicksPerSecond = 10.0;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Field n (from 1) of a comma-separated answer line.
QString field(const QString &line, int n)
{
    return line.section(QLatin1Char(','), n - 1, n - 1);
}

QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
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
    m_binaryInput = false;
    m_converter.clear();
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
    // can record it as failed.
    if (!m_timer.isActive() || Info.isEmpty())
        return false;
    m_id = ID;
    QString text = Info;
    if (!Appellation.isEmpty())
        text.replace(QLatin1String("#N#"), Appellation);
    if (!Individuality.isEmpty())
        text.replace(QLatin1String("#M#"), Individuality);
    m_message.InceptCode = InceptCode;
    m_message.MessageText = text;
    m_message.Life = Life;
    m_message.FlashFlag = AvoidOpen == 1;
    m_appellation = Appellation;
    m_kindLabel = SmsMessage::kindLabel(SmsMessage::kindOf(text));
    m_message.clearPiece();
    m_message.PieceLength = 0;
    m_resendCount = 0;
    m_message.clearParts();
    m_workReady = true;
    return true;
}

void SmsSDK::CutJoint(const QString &Result, DropCause cause)
{
    m_dropCause = cause;
    m_timer.stop();
    // A drop during the port's start-up pauses ends those too, so nothing is issued afterwards.
    m_timerStop.stop();
    const bool sending = m_step == Step::Send1 || m_step == Step::Send2;
    m_step = Step::None;
    if (sending)
        emit SmsSendResult(m_id, SendResult::Failed);
    emit ComFettle(LinkState::Disconnected, Result);
    m_trace.note(QStringLiteral("dropped: %1").arg(Result));
    if (m_port->isOpen())
        m_port->close();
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
        return;
    }
    m_trace.note(QStringLiteral("port %1 open at %2").arg(m_port->deviceName(), m_settings));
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
    m_lineReady = true;
    SendStep(Step::EchoOff, LinkState::Working, ConnectText1, 3, 2);
    m_timer.start();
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
    if (m_port->bytesAvailable() > 0) {
        const QByteArray bytes = m_port->readAll();
        m_trace.received(bytes);
        if (m_binaryInput)
            m_rxBuffer += m_converter.convert(bytes);
        else
            m_rxBuffer += QString::fromLatin1(bytes);
    }
    ProcessInput();
    if (!m_timer.isActive() && !m_timerStop.isActive())
        return; // dropped while handling the input

    if (m_step != Step::None || !m_lineReady || !m_workReady)
        return;
    if (!m_readList.isEmpty())
        SendStep(Step::ReadNew, LinkState::Working, ReceivingText, 3, 5);
    else if (!m_deleteList.isEmpty())
        SendStep(Step::DeleteNew, LinkState::Working, QString(), 3, 4);
    else if (m_message.MessageText.isEmpty())
        emit SmsSendResult(0, SendResult::IdlePoll);
    else
        SendStep(Step::Send1, LinkState::Working, sendingText(false), 3, 2);
}

QString SmsSDK::stepName(Step step)
{
    switch (step) {
    case Step::None:
        return QString();
    case Step::EchoOff:
        return QStringLiteral("禁止回应");
    case Step::PduMode:
        return QStringLiteral("初PDU格式");
    case Step::ServiceCentre:
        return QStringLiteral("短信中心");
    case Step::Storage:
        return QStringLiteral("选择内存");
    case Step::ListAll:
        return QStringLiteral("初所有信息");
    case Step::DeleteStored:
        return QStringLiteral("初DEL已存短信");
    case Step::InitAck:
        return QStringLiteral("初执行CNMA");
    case Step::Indications:
        return QStringLiteral("初信息提示");
    case Step::ReadNew:
        return QStringLiteral("读取刚收到信息");
    case Step::DeleteNew:
        return QStringLiteral("DEL刚收到短信");
    case Step::AckNew:
        return QStringLiteral("执行CNMA");
    case Step::Send1:
        return QStringLiteral("发送Step1");
    case Step::Send2:
        return QStringLiteral("发送Step2");
    }
    return QString();
}

QString SmsSDK::commandFor(Step step)
{
    const bool cdma = S_Equipment == DeviceKind::CdmaModem;
    const bool nokia = S_Equipment == DeviceKind::NokiaPhone;
    switch (step) {
    case Step::EchoOff:
        return cdma ? QStringLiteral("ATe0") : QStringLiteral("ATe");
    case Step::PduMode:
        return cdma ? QStringLiteral("AT+CMGF=1") : QStringLiteral("AT+CMGF=0");
    case Step::ServiceCentre:
        return cdma ? QStringLiteral("AT+WSCL=6,4") : QStringLiteral("AT+CSCA=") + quoted(S_SmsC);
    case Step::Storage:
        return QStringLiteral("AT+CPMS=") + quoted(QStringLiteral("SM"));
    case Step::ListAll:
        if (cdma)
            return QStringLiteral("AT+CMGL=") + quoted(QStringLiteral("ALL"));
        return nokia ? QStringLiteral("AT+CMGL") : QStringLiteral("AT+CMGL=4");
    case Step::InitAck:
    case Step::AckNew:
        return QStringLiteral("AT+CNMA");
    case Step::Indications:
        return cdma || nokia ? QStringLiteral("AT+CNMI=2,1,0,1") : QStringLiteral("AT+CNMI=1,1,0,2,1");
    case Step::ReadNew:
        return QStringLiteral("AT+CMGR=") + m_readList.value(0);
    case Step::DeleteStored:
    case Step::DeleteNew:
        // The index leaves the list as its delete is sent; a failed delete is not repeated.
        return m_deleteList.isEmpty() ? QString() : QStringLiteral("AT+CMGD=") + m_deleteList.takeFirst();
    case Step::Send1:
        return QStringLiteral("AT+CMGS=") + m_message.PduLengthText;
    case Step::None:
    case Step::Send2:
        break;
    }
    return QString();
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
    emit ComFettle(lamp, fettle);

    switch (step) {
    case Step::None:
        return;
    case Step::Send1: {
        m_workReady = false;
        if (m_message.PduText.isEmpty() || m_message.PduLengthText.isEmpty()) {
            const BuildError error = m_message.buildPiece(S_Equipment);
            if (error != BuildError::None) {
                // Nothing that cannot be encoded goes out: the message ends as failed (or, for a
                // number that is not a number, as invalid) and the device stays ready.
                m_trace.note(QStringLiteral("cannot encode: %1").arg(SmsMessage::errorText(error)));
                m_step = Step::None;
                m_lineReady = true;
                if (error == BuildError::InvalidNumber)
                    finish(SendResult::InvalidNumber, resultText(QStringLiteral("短信息（发送失败“号码无效”）")));
                else
                    finish(SendResult::Failed, resultText(QStringLiteral("短信息（发送失败）")));
                return;
            }
        }
        writePort(commandFor(step).toLatin1() + '\r');
        if (S_SendSpeed > 0)
            m_speedTicks = 0;
        return;
    }
    case Step::Send2:
        if (S_Equipment == DeviceKind::CdmaModem)
            writePort(m_message.CdmaBytes);
        else
            writePort(m_message.PduText.toLatin1() + '\x1a');
        return;
    case Step::ListAll:
        m_keptIndexes.clear();
        if (S_Equipment == DeviceKind::CdmaModem)
            setBinaryInput(true);
        break;
    case Step::ReadNew:
        m_recordIndex = m_readList.value(0);
        if (S_Equipment == DeviceKind::CdmaModem)
            setBinaryInput(true);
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
}

void SmsSDK::setBinaryInput(bool on)
{
    m_binaryInput = on;
    if (!on)
        m_converter.clear();
}

void SmsSDK::ProcessInput()
{
    const bool run = !m_rxBuffer.isEmpty() || m_stepTicks < 1 || (m_stepRetries == 0 && m_step != Step::Send2);
    if (!run)
        return;
    const qsizetype cr = m_rxBuffer.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        if (S_Equipment == DeviceKind::CdmaModem && m_step == Step::Send1) {
            // A CDMA modem may never send a prompt: whatever came (or the step's time running
            // out) counts as one.
            if (!m_rxBuffer.isEmpty() || m_stepTicks < 1)
                prompt();
            return;
        }
        if (m_rxBuffer == QLatin1String("> ")) {
            prompt();
            return;
        }
        if (m_stepTicks > 0)
            return;
        if (m_step != Step::None)
            applyRules(QString());
        return;
    }
    QString line = m_rxBuffer.left(cr);
    m_rxBuffer.remove(0, cr + 1);
    if (m_rxBuffer.startsWith(QLatin1Char('\n')))
        m_rxBuffer.remove(0, 1);
    // A line feed that arrived after its CR's tick belongs to the previous line, not to this one.
    if (line.startsWith(QLatin1Char('\n')))
        line.remove(0, 1);
    if (line.startsWith(QLatin1String("+CMTI")) || line.startsWith(QLatin1String("+CDSI"))) {
        const QString index = S_Equipment == DeviceKind::CdmaModem ? line.section(QLatin1Char(','), 1) : line.mid(12);
        m_readList.append(index.trimmed());
        line.clear();
    }
    if (S_Equipment == DeviceKind::CdmaModem && line.startsWith(QLatin1String("+CDS")))
        line.clear();
    if (line.startsWith(QLatin1String("+CPMS")) || line.startsWith(QLatin1String("AT")))
        line.clear();
    m_lineReady = true;
    if (m_step != Step::None)
        applyRules(line);
}

void SmsSDK::prompt()
{
    m_rxBuffer.clear();
    m_lineReady = true;
    SendStep(Step::Send2, LinkState::Working, sendingText(true), 0, 10);
}

void SmsSDK::retry(const QString &retryText)
{
    if (m_stepRetries < 1) {
        drop(ConnectFailText);
        return;
    }
    --m_stepRetries;
    SendStep(m_step, LinkState::Working, retryText, KeepValue, 2);
}

void SmsSDK::applyRules(const QString &line)
{
    const bool isOk = line.startsWith(QLatin1String("OK"));
    const bool isError = line.startsWith(QLatin1String("ERROR"));
    const bool empty = line.isEmpty();
    const bool timedOut = m_stepTicks < 1;

    if (m_step == Step::Send2) {
        if (empty) {
            if (timedOut) {
                // The same piece is offered again.
                m_lineReady = true;
                SendStep(Step::Send1, LinkState::Working, sendingText(false), 3, 2);
            }
            return;
        }
        sendResult(line);
        return;
    }
    if (m_step == Step::Send1) {
        if (empty) {
            if (timedOut)
                drop(SendTimeoutText);
        } else if (isError) {
            if (m_stepRetries < 1) {
                drop(SendFailDropText);
            } else {
                --m_stepRetries;
                SendStep(Step::Send1, LinkState::Working, sendingText(false), KeepValue, 2);
            }
        }
        return;
    }
    if (m_step == Step::ListAll || m_step == Step::ReadNew) {
        if (!isOk && !isError) {
            if (empty) {
                if (timedOut)
                    drop(TimeoutText);
            } else {
                listingLine(line);
            }
            return;
        }
    } else if (empty) {
        if (timedOut)
            drop(TimeoutText);
        return;
    }

    switch (m_step) {
    case Step::EchoOff:
        // Echo that cannot be switched off is no reason to give up.
        if (isOk || m_stepRetries < 1)
            SendStep(Step::PduMode, LinkState::Working, ConnectText2, 3, 2);
        else
            retry(ConnectText1);
        break;
    case Step::PduMode:
        if (isOk)
            SendStep(Step::ServiceCentre, LinkState::Working, ParamsText, 3, 2);
        else
            retry(ConnectText2);
        break;
    case Step::ServiceCentre:
        if (isOk)
            SendStep(Step::Storage, LinkState::Working, StorageText, 3, 2);
        else
            retry(ParamsText);
        break;
    case Step::Storage:
        SendStep(Step::ListAll, LinkState::Working, ListText, 3, 20);
        break;
    case Step::ListAll:
        setBinaryInput(false);
        if (isOk) {
            // A message the host could not store stays on the device.
            for (const QString &kept : std::as_const(m_keptIndexes))
                m_deleteList.removeAll(kept);
            if (!m_deleteList.isEmpty())
                SendStep(Step::DeleteStored, LinkState::Working, DeleteStoredText, 3, 3);
            else
                SendStep(Step::Indications, LinkState::Working, IndicationsText, 3, 2);
        } else {
            retry(ListText);
        }
        break;
    case Step::DeleteStored:
        if (isOk) {
            if (!m_deleteList.isEmpty())
                SendStep(Step::DeleteStored, LinkState::Working, DeleteStoredText, 3, 3);
            else if (S_Equipment == DeviceKind::CdmaModem)
                SendStep(Step::InitAck, LinkState::Working, InitAckText, 3, 2);
            else
                SendStep(Step::Indications, LinkState::Working, IndicationsText, 3, 2);
        } else {
            retry(ListText);
        }
        break;
    case Step::InitAck:
        if (isOk || isError)
            SendStep(Step::Indications, LinkState::Working, IndicationsText, 3, 2);
        else
            retry(InitAckText);
        break;
    case Step::Indications:
        if (isOk || m_stepRetries < 1)
            connected();
        else
            retry(IndicationsText);
        break;
    case Step::ReadNew:
        setBinaryInput(false);
        if (isOk) {
            if (!m_readList.isEmpty())
                queueDelete(m_readList.takeFirst());
            SendStep(Step::None, LinkState::Connected, QString(), 1, 1);
        } else {
            retry(ReadRetryText);
        }
        break;
    case Step::DeleteNew:
        if (isOk) {
            if (!m_deleteList.isEmpty())
                SendStep(Step::DeleteNew, LinkState::Working, QString(), 3, 3);
            else if (S_Equipment == DeviceKind::CdmaModem)
                SendStep(Step::AckNew, LinkState::Working, QString(), 3, 3);
            else
                SendStep(Step::None, LinkState::Connected, QString(), 1, 1);
        } else {
            retry(ListText);
        }
        break;
    case Step::AckNew:
        if (isOk || isError)
            SendStep(Step::None, LinkState::Connected, QString(), 1, 1);
        else
            retry(InitAckText);
        break;
    case Step::None:
    case Step::Send1:
    case Step::Send2:
        break;
    }
}

void SmsSDK::listingLine(const QString &line)
{
    const bool cdma = S_Equipment == DeviceKind::CdmaModem;
    if (line.startsWith(QLatin1String("+CMGL"))) {
        m_recordIndex = line.mid(6).section(QLatin1Char(','), 0, 0).trimmed();
        m_deleteList.append(m_recordIndex);
        if (cdma) {
            const QDateTime now = Clock::now();
            m_cdmaHeader = withoutQuotes(field(line, 3)) + QLatin1Char(',') + now.toString(QStringLiteral("yyyy-MM-dd"))
                + QLatin1Char(',') + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(',') + field(line, 5)
                + QLatin1Char('|');
        }
        return;
    }
    if (line.startsWith(QLatin1String("+CMGR"))) {
        if (cdma) {
            m_cdmaHeader = withoutQuotes(field(line, 2)) + QStringLiteral(",20")
                + withoutQuotes(field(line, 3)).replace(QLatin1Char('/'), QLatin1Char('-')) + QLatin1Char(',')
                + withoutQuotes(field(line, 4)).remove(QLatin1Char(' ')) + QLatin1Char(',') + field(line, 6)
                + QLatin1Char('|');
        }
        return;
    }
    if (line.contains(QLatin1Char('+')))
        return;
    if (cdma) {
        const QString record = m_cdmaHeader + line;
        m_cdmaHeader.clear();
        ParseReceived(record);
    } else {
        ParseReceived(line);
    }
}

void SmsSDK::ParseReceived(const QString &record)
{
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
        m_keptIndexes.append(m_recordIndex);
        return;
    }
    if (!m_timer.isActive())
        return; // the host dropped the device from inside the event
    emit ComFettle(LinkState::Connected, QStringLiteral("收到来自“%1”的短信").arg(sms.sender));
}

void SmsSDK::readKeptAgain()
{
    for (const QString &index : std::as_const(m_keptIndexes))
        if (!m_readList.contains(index))
            m_readList.append(index);
    m_keptIndexes.clear();
}

void SmsSDK::queueDelete(const QString &index)
{
    if (!m_keptIndexes.contains(index))
        m_deleteList.append(index);
}

void SmsSDK::sendResult(const QString &rawLine)
{
    QString line = rawLine;
    if (S_Equipment == DeviceKind::CdmaModem && line == QLatin1String("+CMGS:0"))
        line = QStringLiteral("ERROR");
    if (line.startsWith(QLatin1String("+CMGS"))) {
        const bool wap = m_message.kind() != MessageKind::Text;
        const qint16 parts = m_message.PartCount;
        if (m_message.pieceAccepted()) {
            m_lineReady = true;
            SendStep(Step::Send1, LinkState::Working, sendingText(false), 3, 2);
            return;
        }
        if (wap) {
            m_message.clearParts();
            finish(SendResult::Sent, resultText(QStringLiteral("短信息（成功发送）—『割分为 %1 条短信』").arg(parts)));
        } else {
            finish(SendResult::Sent, resultText(QStringLiteral("短信息（成功发送）")));
        }
        return;
    }
    // Every other answer is a failed piece: "+CMS ERROR: n", "ERROR" or anything unexpected.
    if (S_SendSpeed > 0)
        m_speedTicks = S_SendSpeed;
    int code = -1;
    if (line.startsWith(QLatin1String("+CMS")))
        code = line.mid(11).trimmed().toInt();
    const CmsHandling handling = cmsHandling(code);
    if (handling == CmsHandling::InvalidNumber) {
        finish(SendResult::InvalidNumber, resultText(QStringLiteral("短信息（发送失败“号码无效”）")));
        return;
    }
    m_lineReady = true;
    if (m_resendCount < S_AutoTautologySend) {
        ++m_resendCount;
        SendStep(
            Step::Send1, LinkState::Working, resultText(QStringLiteral("短信息（发送失败）正在进行重试中……")), 3, 2);
        return;
    }
    if (handling == CmsHandling::CentreFault) {
        m_message.MessageText.clear();
        m_workReady = true;
        drop(CentreDropText);
        return;
    }
    finish(SendResult::Failed, resultText(QStringLiteral("短信息（发送失败）")));
}

void SmsSDK::finish(SendResult result, const QString &text)
{
    m_message.MessageText.clear();
    m_message.clearPiece();
    m_workReady = m_lineReady = true;
    // The step is over before the host hears of it, so a host that hands over the next message
    // (or drops the device) from inside the event finds the driver ready.
    m_step = Step::None;
    emit SmsSendResult(m_id, result);
    if (!m_timer.isActive() && !m_timerStop.isActive())
        return; // the host dropped the device from inside the event
    SendStep(Step::None, LinkState::Connected, text, 0, 0);
}

void SmsSDK::connected()
{
    SendStep(Step::None, LinkState::Connected, ConnectedText, 1, 1);
    if (S_SendSpeed > 0)
        m_speedTicks = S_SendSpeed;
    m_message.clearParts();
    m_workReady = m_lineReady = true;
    emit linkReady();
}

QString SmsSDK::who() const
{
    return m_appellation.isEmpty() ? m_message.InceptCode : m_appellation;
}

QString SmsSDK::sendingText(bool second) const
{
    return QStringLiteral("正在向“%1”发送%2短信息中%3")
        .arg(who(), m_kindLabel, second ? QStringLiteral("…………") : QStringLiteral("……"));
}

QString SmsSDK::resultText(const QString &ending) const
{
    return QStringLiteral("“%1”%2%3").arg(who(), m_kindLabel, ending);
}
