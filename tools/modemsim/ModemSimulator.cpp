/*
 * Simulates the AT command side of a serial modem. feed() gathers the host's bytes and splits them
 * into CR-ended command lines, or, after AT+CMGS, into a message body that ends at Ctrl-Z (PDU
 * entry) or after the announced length (text entry). Command lines pass through handleLine,
 * refusedBySim, answerStandard and the handleCommand chain. All output goes through emitOutput,
 * which drops it while the modem is silenced or vanished. The store maps an index to Stored;
 * control() deliveries and stored status reports fill it, and AT+CMGL, AT+CMGR and AT+CMGD use it.
 * finishSubmit records each send and applies the injected faults before it answers and possibly
 * issues a status report.
 */
#include "ModemSimulator.h"

#include "SimPdu.h"

#include <QJsonArray>
#include <utility>

namespace {

// The length a modem gives with a stored PDU: its octets after the service-centre address. A record
// that does not even start with hex digits (a test's broken one) counts all of its octets.
int tpduLength(const QString &pdu)
{
    bool ok = false;
    // The first two hex digits give the service-centre field length in octets. For a 40-character
    // PDU starting "08", that is 20 octets - 1 length octet - 8 = 11.
    const int centreOctets = pdu.left(2).toInt(&ok, 16);
    return int(pdu.size() / 2) - 1 - (ok ? centreOctets : 0);
}

} // namespace

ModemSimulator::ModemSimulator(int kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    // Kind 1 starts in text mode (AT+CMGF 1); every other kind starts in PDU mode (0).
    m_mode = kind == 1 ? 1 : 0;
    // The timer runs only after setUnsolicited gets a positive "every"; each timeout emits the
    // status line.
    connect(&m_statusTimer, &QTimer::timeout, this, &ModemSimulator::unsolicited);
}

void ModemSimulator::emitOutput(const QByteArray &bytes)
{
    // Echo, prompts, answers and unsolicited lines are all swallowed here while silenced or gone,
    // but the state changes behind them still happen.
    if (!m_silent && !m_gone)
        emit output(bytes);
}

void ModemSimulator::unsolicited()
{
    // The status line is framed by CRLF on both sides, like any answer.
    emitOutput("\r\n" + m_statusText.toUtf8() + "\r\n");
}

void ModemSimulator::statusBeforeAnswer()
{
    if (m_statusBeforeAnswers)
        unsolicited();
}

void ModemSimulator::cancelEntry()
{
    // This drops the pending body and CDMA recipient and also wakes a modem hung until ESC; the
    // "escape" control can switch the OK off.
    m_body = Body::None;
    m_cdmaTo.clear();
    m_hangUntilEscape = false;
    if (m_escapeAnswers)
        ok();
}

void ModemSimulator::reply(const QString &text)
{
    emitOutput("\r\n" + text.toUtf8() + "\r\n");
}

void ModemSimulator::feed(const QByteArray &bytes)
{
    if (m_gone)
        return;
    // A body waiting longer than BodyTimeoutMs is abandoned together with everything buffered, so
    // stale bytes cannot complete it. The check runs only when new bytes arrive.
    if (m_body != Body::None && m_bodyStarted.hasExpired(BodyTimeoutMs)) {
        m_body = Body::None;
        m_buffer.clear();
    }
    m_buffer.append(bytes);
    for (;;) {
        if (m_body == Body::Pdu) {
            const int end = int(m_buffer.indexOf('\x1a'));
            const int cancel = int(m_buffer.indexOf('\x1b'));
            // Whichever of ESC and Ctrl-Z comes first decides: ESC with no Ctrl-Z yet, or before
            // it, cancels and discards everything up to the ESC.
            if (cancel >= 0 && (end < 0 || cancel < end)) {
                m_buffer.remove(0, cancel + 1);
                cancelEntry();
                continue;
            }
            // Without a terminator the partial body stays buffered until a later feed completes
            // it.
            if (end < 0)
                return;
            // The body excludes the Ctrl-Z, which is removed with it.
            const QByteArray body = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            finishSubmit(body);
            continue;
        }
        if (m_body == Body::Cdma) {
            // The body is raw 16-bit characters whose bytes may be anything, Ctrl-Z included: the
            // length given with AT+CMGS decides where it ends. ESC as the very first byte is taken
            // as the host cancelling (a text starting with U+1Bxx is not worth the ambiguity).
            if (m_buffer.startsWith('\x1b')) {
                m_buffer.remove(0, 1);
                cancelEntry();
                continue;
            }
            // One byte beyond the body must have arrived, so a length of 20 waits for 21 bytes.
            // That extra byte is consumed only if it is Ctrl-Z; any other byte stays for the line
            // parser.
            if (m_buffer.size() < m_bodyLength + 1)
                return;
            const QByteArray body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength + (m_buffer.at(m_bodyLength) == '\x1a' ? 1 : 0));
            finishSubmit(body);
            continue;
        }
        // Outside a text ESC does nothing, except that it wakes a modem hung until ESC.
        const int escape = int(m_buffer.indexOf('\x1b'));
        const int lineEnd = int(m_buffer.indexOf('\r'));
        // An ESC before the next CR is cut out in place, joining the bytes around it, and ends a
        // hang-until-ESC. An ESC after a CR waits until the earlier line is handled.
        if (escape >= 0 && (lineEnd < 0 || escape < lineEnd)) {
            m_buffer.remove(escape, 1);
            m_hangUntilEscape = false;
            continue;
        }
        const int cr = lineEnd;
        if (cr < 0) {
            // A line without CR never ends; drop stray line feeds so they do not pile up.
            if (m_buffer == "\n")
                m_buffer.clear();
            return;
        }
        QByteArray line = m_buffer.left(cr);
        m_buffer.remove(0, cr + 1);
        // Dropping an LF after the CR and any leading LFs gives the same line for CRLF and LFCR
        // hosts.
        if (m_buffer.startsWith('\n'))
            m_buffer.remove(0, 1);
        while (line.startsWith('\n'))
            line.remove(0, 1);
        // handleLine may switch m_body (AT+CMGS), so the loop checks the mode again before parsing
        // the rest of the buffer.
        handleLine(line);
    }
}

void ModemSimulator::handleLine(const QByteArray &line)
{
    // Blank lines get neither echo nor answer.
    if (line.trimmed().isEmpty())
        return;
    // The echo is the raw line plus CR and comes before any status line and the answer.
    if (m_echo)
        emitOutput(line + "\r");
    statusBeforeAnswer();
    // Latin-1 keeps each byte as one character; trimming drops surrounding spaces and stray LFs.
    handleCommand(QString::fromLatin1(line).trimmed());
}

bool ModemSimulator::refusedBySim(const QString &body)
{
    if (m_sim == Sim::Ready)
        return false;
    // Only these prefixes are refused, so identification, PIN and the other commands still work
    // without a ready SIM.
    static const char *const smsCommands[]
        = { "+CSCA", "+CPMS", "+CMGL", "+CMGR", "+CMGD", "+CMGS", "+CMGW", "+CNMI", "+CNMA" };
    for (const char *prefix : smsCommands) {
        if (body.startsWith(QLatin1String(prefix))) {
            // An absent SIM answers +CMS ERROR: 310, or +CME ERROR: 10 when the "sim" control set
            // cme. A SIM waiting for its PIN always answers 311.
            if (m_sim == Sim::Absent && m_simErrorIsCme)
                reply(QStringLiteral("+CME ERROR: 10"));
            else
                reply(QStringLiteral("+CMS ERROR: %1").arg(m_sim == Sim::Absent ? 310 : 311));
            return true;
        }
    }
    return false;
}

void ModemSimulator::handleCommand(const QString &command)
{
    // Commands are matched on the upper-cased copy; rawBody keeps the original case for numbers,
    // the SMSC and the PIN.
    const QString upper = command.toUpper();
    if (!upper.startsWith(QLatin1String("AT"))) {
        error();
        return;
    }
    const QString body = upper.mid(2);
    const QString rawBody = command.mid(2);
    // The order matters: the SIM refusal comes first, then the standard answers, and only then the
    // chain below.
    if (refusedBySim(body))
        return;
    if (answerStandard(body, rawBody))
        return;
    if (body.isEmpty() || body == QLatin1String("Z") || body == QLatin1String("&F") || body == QLatin1String("I")) {
        ok();
    } else if (body == QLatin1String("E") || body == QLatin1String("E0")) {
        m_echo = false;
        ok();
    } else if (body == QLatin1String("E1")) {
        m_echo = true;
        ok();
    } else if (body.startsWith(QLatin1String("+CMGF="))) {
        // A non-numeric argument gives mode 0.
        m_mode = body.mid(6).toInt();
        ok();
    } else if (body == QLatin1String("+CMGF?")) {
        reply(QStringLiteral("+CMGF: %1").arg(m_mode));
        ok();
    } else if (body.startsWith(QLatin1String("+CSCA="))) {
        // Every quote is removed from the raw argument and the rest is kept as the SMSC.
        m_smsc = rawBody.mid(6).remove(QLatin1Char('"'));
        ok();
    } else if (body == QLatin1String("+CSCA?")) {
        reply(QStringLiteral("+CSCA: \"%1\",145").arg(m_smsc));
        ok();
    } else if (body.startsWith(QLatin1String("+CPMS"))) {
        const int used = int(m_store.size());
        // The store size is reported as used in all three memories, each with 30 slots.
        reply(QStringLiteral("+CPMS: %1,30,%1,30,%1,30").arg(used));
        ok();
    } else if ((body.startsWith(QLatin1String("+CMGL")) || body.startsWith(QLatin1String("+CMGR=")))
        && m_readErrorCount > 0) {
        --m_readErrorCount;
        reply(QStringLiteral("+CMS ERROR: %1").arg(m_readErrorCode));
    } else if (body.startsWith(QLatin1String("+CMGL"))) {
        list(body.mid(5));
    } else if (body.startsWith(QLatin1String("+CMGR="))) {
        readMessage(body.mid(6).toInt());
    } else if (body.startsWith(QLatin1String("+CMGD="))) {
        // Only the index before the first comma counts; deleting an index that does not exist
        // still answers OK.
        m_store.remove(body.mid(6).section(QLatin1Char(','), 0, 0).toInt());
        ok();
    } else if (body.startsWith(QLatin1String("+CMGS="))) {
        // The full command text goes into the send's record.
        m_submitCommand = command;
        const QString argument = rawBody.mid(6);
        // The CDMA kind, or a quoted first argument on any kind, selects text entry.
        // AT+CMGS="13912345678",20 takes that recipient and a 20-byte body. Otherwise the number
        // is the PDU length and the body ends at Ctrl-Z.
        if (m_kind == 1 || argument.startsWith(QLatin1Char('"'))) {
            m_cdmaTo = argument.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"'));
            m_bodyLength = argument.section(QLatin1Char(','), 1, 1).toInt();
            m_body = Body::Cdma;
            m_bodyStarted.start();
            // Text entry shows the prompt only while the "prompt" control allows it; PDU entry
            // always shows it.
            if (m_cdmaPrompt)
                emitOutput("\r\n> ");
        } else {
            m_bodyLength = argument.toInt();
            m_body = Body::Pdu;
            m_bodyStarted.start();
            emitOutput("\r\n> ");
        }
        // The status line lands right after the prompt, inside the body entry.
        if (m_statusAfterPrompt)
            unsolicited();
    } else if (body.startsWith(QLatin1String("+CNMI="))) {
        // The fourth field of AT+CNMI=mode,mt,bm,ds,bfr is ds: AT+CNMI=2,1,0,2 gives routing 2. A
        // missing field gives 0, which turns reports off.
        m_reportRouting = body.mid(6).section(QLatin1Char(','), 3, 3).toInt();
        ok();
    } else if (body.startsWith(QLatin1String("+CNMI")) || body.startsWith(QLatin1String("+CNMA"))
        || body.startsWith(QLatin1String("+WSCL")) || body.startsWith(QLatin1String("+CMEE"))) {
        ok();
    } else if (body == QLatin1String("+CGMI") || body == QLatin1String("+GMI")) {
        reply(QStringLiteral("MODEMSIM"));
        ok();
    } else if (body == QLatin1String("+CGMM") || body == QLatin1String("+GMM")) {
        static const char *const models[] = { "SIM-GSM900", "SIM-CDMA800", "SIM-PHONE" };
        // The kind is clamped to the three model names.
        reply(QString::fromLatin1(models[qBound(0, m_kind, 2)]));
        ok();
    } else if (body == QLatin1String("+CGMR")) {
        reply(QStringLiteral("1.0"));
        ok();
    } else if (body == QLatin1String("+CGSN")) {
        // The serial number ends with the kind digit.
        reply(QStringLiteral("35000000000000%1").arg(m_kind));
        ok();
    } else if (body == QLatin1String("+CPIN?")) {
        // Without a SIM the query answers only the error, with no OK.
        if (m_sim == Sim::Absent) {
            reply(QStringLiteral("+CME ERROR: 10"));
            return;
        }
        reply(m_sim == Sim::PinRequired ? QStringLiteral("+CPIN: SIM PIN") : QStringLiteral("+CPIN: READY"));
        ok();
    } else if (body.startsWith(QLatin1String("+CPIN="))) {
        const QString pin = rawBody.mid(6).section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"'));
        if (m_sim == Sim::Absent) {
            reply(QStringLiteral("+CME ERROR: 10"));
        } else if (m_sim == Sim::PinRequired && pin != m_pin) {
            reply(QStringLiteral("+CME ERROR: 16"));
        } else {
            m_sim = Sim::Ready;
            ok();
        }
    } else if (body == QLatin1String("+CSQ")) {
        // Signal quality and registration are fixed answers.
        reply(QStringLiteral("+CSQ: 24,99"));
        ok();
    } else if (body == QLatin1String("+CREG?")) {
        reply(QStringLiteral("+CREG: 0,1"));
        ok();
    } else {
        error();
    }
}

QByteArray ModemSimulator::cdmaHeaderAndBody(const QString &head, const Stored &m) const
{
    // The header line is followed by the body bytes that SimPdu::cdmaBody makes from the text,
    // each ending in CRLF.
    const QByteArray body = SimPdu::cdmaBody(m.text);
    return "\r\n" + head.toUtf8() + "\r\n" + body + "\r\n";
}

void ModemSimulator::list(const QString &argument)
{
    QByteArray out;
    // QMap iteration lists the messages in ascending index order.
    for (auto it = m_store.cbegin(); it != m_store.cend(); ++it) {
        const Stored &m = it.value();
        if (m_kind == 1) {
            // CDMA entries give the index, the read status, the sender and twice the character
            // count as the length.
            const QString head = QStringLiteral("+CMGL: %1,\"%2\",\"%3\",%4,4")
                                     .arg(it.key())
                                     .arg(m.read ? QLatin1String("REC READ") : QLatin1String("REC UNREAD"))
                                     .arg(m.sender)
                                     .arg(m.text.size() * 2);
            out += cdmaHeaderAndBody(head, m);
        } else {
            // PDU entries give the index, stat 0 or 1, an empty alpha field, the TPDU length and
            // the PDU hex on the next line.
            out += QStringLiteral("\r\n+CMGL: %1,%2,,%3\r\n%4")
                       .arg(it.key())
                       .arg(m.read ? 1 : 0)
                       .arg(tpduLength(m.pdu))
                       .arg(m.pdu)
                       .toUtf8();
        }
    }
    Q_UNUSED(argument)
    emitOutput(out + "\r\n\r\nOK\r\n");
}

void ModemSimulator::readMessage(int index)
{
    auto it = m_store.find(index);
    if (it == m_store.end()) {
        // A missing index answers +CMS ERROR: 321 and marks nothing.
        reply(QStringLiteral("+CMS ERROR: 321"));
        return;
    }
    Stored &m = it.value();
    if (m_kind == 1) {
        const QString head = QStringLiteral("+CMGR: \"%1\",\"%2\",\"%3\",%4,4")
                                 .arg(m.read ? QLatin1String("REC READ") : QLatin1String("REC UNREAD"))
                                 .arg(m.sender)
                                 .arg(m.time.toString(QStringLiteral("yy/MM/dd,HH:mm:ss")))
                                 .arg(m.text.size() * 2);
        emitOutput(cdmaHeaderAndBody(head, m) + "\r\nOK\r\n");
    } else {
        emitOutput(QStringLiteral("\r\n+CMGR: %1,,%2\r\n%3\r\n\r\nOK\r\n")
                       .arg(m.read ? 1 : 0)
                       .arg(tpduLength(m.pdu))
                       .arg(m.pdu)
                       .toUtf8());
    }
    // The message is marked read only after the output. The first AT+CMGR therefore reports it
    // unread, and later reads and listings report it read; listing itself never marks.
    m.read = true;
}

void ModemSimulator::finishSubmit(const QByteArray &body)
{
    // The body mode is cleared before anything else, so the next bytes parse as command lines.
    m_body = Body::None;
    // Messages that arrive while the network takes this one are announced before its answer.
    for (const QJsonObject &delivery : std::exchange(m_deliverDuringSend, {}))
        addToStore(delivery);
    QJsonObject record;
    // The sequence grows with every send, including refused and failed ones.
    record[QStringLiteral("seq")] = ++m_sequence;
    record[QStringLiteral("time")] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    record[QStringLiteral("kind")] = m_kind;
    record[QStringLiteral("command")] = m_submitCommand;
    // Text-entry sends record the recipient, the hex body and the decoded text. PDU sends record
    // the trimmed PDU and merge in every field SimPdu::readSubmit returns, which may overwrite
    // earlier keys.
    if (m_kind == 1 || !m_cdmaTo.isEmpty()) {
        record[QStringLiteral("to")] = m_cdmaTo;
        record[QStringLiteral("bytes")] = QString::fromLatin1(body.toHex().toUpper());
        record[QStringLiteral("text")] = SimPdu::cdmaText(body);
        m_cdmaTo.clear();
    } else {
        const QString pdu = QString::fromLatin1(body).trimmed();
        record[QStringLiteral("pdu")] = pdu;
        const QJsonObject read = SimPdu::readSubmit(pdu);
        for (auto it = read.begin(); it != read.end(); ++it)
            record[it.key()] = it.value();
    }
    // A refusal for the recipient wins over the error counter and does not use up a count.
    const auto refused = m_refused.constFind(record.value(QStringLiteral("to")).toString());
    int errorCode = 0;
    if (refused != m_refused.cend()) {
        errorCode = refused.value();
    } else if (m_errorCount > 0) {
        --m_errorCount;
        errorCode = m_errorCode;
    }
    // A failed send takes no message reference, gets no report, and answers only the error after
    // any status line.
    if (errorCode != 0) {
        record[QStringLiteral("result")] = QStringLiteral("error %1").arg(errorCode);
        record[QStringLiteral("submitted")] = false;
        emit recorded(record);
        statusBeforeAnswer();
        reply(QStringLiteral("+CMS ERROR: %1").arg(errorCode));
        return;
    }
    // References cycle through 1 to 255, and 255 is followed by 1. Only sends past the error
    // checks advance it, hung ones included.
    m_messageReference = (m_messageReference % 255) + 1;
    // A hung modem has taken the text and may well have sent it: the record counts it as submitted,
    // so that a test can count how often a number went out, but nothing is answered.
    record[QStringLiteral("submitted")] = true;
    // Either form of hang applies and a counted hang uses up one count. Nothing is answered and no
    // report follows.
    if (m_hangUntilEscape || m_hangCount > 0) {
        if (m_hangCount > 0)
            --m_hangCount;
        record[QStringLiteral("result")] = QStringLiteral("no answer");
        emit recorded(record);
        return;
    }
    record[QStringLiteral("result")] = QStringLiteral("ok");
    record[QStringLiteral("mr")] = m_messageReference;
    emit recorded(record);
    statusBeforeAnswer();
    reply(QStringLiteral("+CMGS: %1").arg(m_messageReference));
    ok();
    // m_cdmaTo is empty by now in both branches, so this runs for every non-CDMA kind. A
    // text-entry send has no "pdu" in its record, so the parse below fails and no report follows.
    if (m_kind != 1 && m_cdmaTo.isEmpty()) {
        // TP-SRR, bit 5 of the first octet after the service centre field.
        const QString pdu = record.value(QStringLiteral("pdu")).toString();
        bool ok = false;
        const int centre = pdu.left(2).toInt(&ok, 16);
        // With a centre length of 8, the first TPDU octet is read at character 18. A value of 0x31
        // has bit 0x20 set and asks for a report.
        const int first = ok ? pdu.mid(2 + 2 * centre, 2).toInt(&ok, 16) : 0;
        if (ok && (first & 0x20))
            reportSubmit(
                m_messageReference, record.value(QStringLiteral("to")).toString(), QDateTime::currentDateTime());
    }
}

bool ModemSimulator::setReports(const QString &mode)
{
    // Text before the first colon names the mode and the rest is its value: "failed:0x45" gives
    // status 69, and "late:5" gives 5000 ms.
    const QString name = mode.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    const QString value = mode.section(QLatin1Char(':'), 1).trimmed();
    bool ok = true;
    if (name == QLatin1String("never")) {
        m_reports = Reports::Never;
    } else if (name == QLatin1String("delivered")) {
        m_reports = Reports::Delivered;
    } else if (name == QLatin1String("failed")) {
        const int code = value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? value.mid(2).toInt(&ok, 16)
                                                                                    : value.toInt(&ok);
        // A rejected value returns before anything changes, so the previous mode stays.
        if (!ok || code < 0 || code > 255)
            return false;
        m_reports = Reports::Failed;
        m_reportStatus = code;
    } else if (name == QLatin1String("late")) {
        const int seconds = value.toInt(&ok);
        if (!ok || seconds < 0)
            return false;
        m_reports = Reports::Late;
        m_reportLateMs = seconds * 1000;
    } else {
        return false;
    }
    return true;
}

void ModemSimulator::reportSubmit(int reference, const QString &recipient, const QDateTime &sent)
{
    switch (m_reports) {
    case Reports::Never:
        return;
    case Reports::Delivered:
        // Status 0x00 reports the message as delivered.
        sendStatusReport(reference, recipient, 0x00, sent);
        return;
    case Reports::Failed:
        sendStatusReport(reference, recipient, m_reportStatus, sent);
        return;
    case Reports::Late:
        // The lambda captures the reference, recipient and send time by value. Because it is bound
        // to this object, it is dropped if the simulator is destroyed first.
        QTimer::singleShot(m_reportLateMs, this,
            [this, reference, recipient, sent] { sendStatusReport(reference, recipient, 0x00, sent); });
        return;
    }
}

void ModemSimulator::sendStatusReport(int reference, const QString &recipient, int status, const QDateTime &sent)
{
    // Without AT+CNMI ds 1 or 2 the report is dropped. The routing in force when the report fires
    // decides, including for late ones.
    if (m_reportRouting != 1 && m_reportRouting != 2)
        return;
    const QString pdu = SimPdu::statusReport(m_smsc, reference, recipient, status, sent, QDateTime::currentDateTime());
    if (m_reportRouting == 1) {
        emitOutput(QStringLiteral("\r\n+CDS: %1\r\n%2\r\n").arg(tpduLength(pdu)).arg(pdu).toUtf8());
        return;
    }
    // The report takes the lowest free index: with 1, 2 and 4 in use it takes 3.
    int index = 1;
    while (m_store.contains(index))
        ++index;
    // A stored report has only the PDU and the time, and starts unread.
    Stored m;
    m.pdu = pdu;
    m.time = QDateTime::currentDateTime();
    m_store.insert(index, m);
    emitOutput(QStringLiteral("\r\n+CDSI: \"SR\",%1\r\n").arg(index).toUtf8());
}

int ModemSimulator::addToStore(const QJsonObject &command)
{
    // An unparsable "time" gives an invalid QDateTime, which is used as it is.
    const QDateTime time = command.contains(QStringLiteral("time"))
        ? QDateTime::fromString(command.value(QStringLiteral("time")).toString(), Qt::ISODate)
        : QDateTime::currentDateTime();
    const QString from = command.value(QStringLiteral("from")).toString();
    const QString text = command.value(QStringLiteral("text")).toString();
    QStringList pdus;
    // A ready-made "pdu" is stored as one record. Otherwise non-CDMA kinds get the PDUs
    // SimPdu::deliver builds, and each delivery advances the reference it is given.
    if (command.contains(QStringLiteral("pdu")))
        pdus << command.value(QStringLiteral("pdu")).toString();
    else if (m_kind != 1)
        pdus = SimPdu::deliver(from, text, time, ++m_reference);
    int last = 0;
    // Each part goes into the lowest free index. Only a "deliver" command announces it with +CMTI,
    // "MT" for CDMA and "SM" otherwise, and a "store" stays silent.
    auto put = [&](const Stored &m) {
        int index = 1;
        while (m_store.contains(index))
            ++index;
        m_store.insert(index, m);
        last = index;
        if (command.value(QStringLiteral("cmd")).toString() == QLatin1String("deliver")) {
            emitOutput(QStringLiteral("\r\n+CMTI: \"%1\",%2\r\n")
                           .arg(m_kind == 1 ? QLatin1String("MT") : QLatin1String("SM"))
                           .arg(index)
                           .toUtf8());
        }
    };
    // The CDMA kind stores the sender and text directly and ignores any "pdu".
    if (m_kind == 1) {
        Stored m;
        m.sender = from;
        m.text = text;
        m.time = time;
        put(m);
    } else {
        for (const QString &pdu : pdus) {
            Stored m;
            m.pdu = pdu;
            m.time = time;
            put(m);
        }
    }
    // This returns the index of the last part stored, or 0 when nothing was stored.
    return last;
}

void ModemSimulator::setUnsolicited(const QJsonObject &command)
{
    if (command.contains(QStringLiteral("text")))
        m_statusText = command.value(QStringLiteral("text")).toString();
    // A command with no mode key emits the line once now. With any mode key only the settings
    // change.
    const bool modes = command.contains(QStringLiteral("every")) || command.contains(QStringLiteral("before"))
        || command.contains(QStringLiteral("afterPrompt"));
    if (!modes) {
        unsolicited();
        return;
    }
    if (command.contains(QStringLiteral("every"))) {
        const int every = command.value(QStringLiteral("every")).toInt();
        // A positive "every" starts or restarts the timer with that period; 0 or a negative value
        // stops it.
        if (every > 0)
            m_statusTimer.start(every);
        else
            m_statusTimer.stop();
    }
    // An absent key keeps the current setting because it is the default for toBool.
    m_statusBeforeAnswers = command.value(QStringLiteral("before")).toBool(m_statusBeforeAnswers);
    m_statusAfterPrompt = command.value(QStringLiteral("afterPrompt")).toBool(m_statusAfterPrompt);
}

void ModemSimulator::vanish(int backAfterMs)
{
    // A second vanish is ignored and schedules no second return.
    if (m_gone)
        return;
    m_gone = true;
    emit vanished();
    // With a zero or negative delay the modem stays gone until the "back" control.
    if (backAfterMs > 0)
        QTimer::singleShot(backAfterMs, this, &ModemSimulator::comeBack);
}

void ModemSimulator::comeBack()
{
    if (!m_gone)
        return;
    // Plugged in again, the modem starts afresh; its SIM keeps the messages.
    m_gone = false;
    // The pending body, buffered input and echo are reset. The store, SIM state, fault settings
    // and message mode are kept.
    m_body = Body::None;
    m_buffer.clear();
    m_echo = true;
    emit cameBack();
}

void ModemSimulator::control(const QJsonObject &command)
{
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    // The held copy drops the flag but keeps cmd "deliver", so it is still announced. The fallback
    // timer stores everything held by then, including deliveries queued after it was started.
    if (cmd == QLatin1String("deliver") && command.value(QStringLiteral("duringSend")).toBool()) {
        QJsonObject later = command;
        later.remove(QStringLiteral("duringSend"));
        m_deliverDuringSend.append(later);
        // A modem that sends nothing more still receives: the message comes in a little later.
        QTimer::singleShot(DuringSendWaitMs, this, [this] {
            for (const QJsonObject &delivery : std::exchange(m_deliverDuringSend, {}))
                addToStore(delivery);
        });
    } else if (cmd == QLatin1String("deliver") || cmd == QLatin1String("store")) {
        addToStore(command);
    } else if (cmd == QLatin1String("error")) {
        // The defaults are code 500 for one send.
        m_errorCode = command.value(QStringLiteral("code")).toInt(500);
        m_errorCount = command.value(QStringLiteral("count")).toInt(1);
    } else if (cmd == QLatin1String("refuse")) {
        // The default code is 21; a new refusal replaces an earlier code for the same number, and
        // no control command removes an entry.
        m_refused.insert(
            command.value(QStringLiteral("to")).toString(), command.value(QStringLiteral("code")).toInt(21));
    } else if (cmd == QLatin1String("silence")) {
        m_silent = command.value(QStringLiteral("on")).toBool(true);
    } else if (cmd == QLatin1String("delay")) {
        // A negative delay is clamped to 0.
        m_delayMs = qMax(0, command.value(QStringLiteral("ms")).toInt());
    } else if (cmd == QLatin1String("prompt")) {
        m_cdmaPrompt = command.value(QStringLiteral("on")).toBool(true);
    } else if (cmd == QLatin1String("hangup")) {
        emit hangupRequested();
    } else if (cmd == QLatin1String("unsolicited")) {
        setUnsolicited(command);
    } else if (cmd == QLatin1String("hang")) {
        const int count = command.value(QStringLiteral("count")).toInt(0);
        // A positive count sets a counted hang and ends the ESC hang. A count of 0 or none hangs
        // until ESC unless "on" is false, so {"cmd":"hang","on":false} clears both.
        m_hangUntilEscape = count <= 0 && command.value(QStringLiteral("on")).toBool(true);
        m_hangCount = qMax(0, count);
    } else if (cmd == QLatin1String("readError")) {
        m_readErrorCode = command.value(QStringLiteral("code")).toInt(321);
        m_readErrorCount = command.value(QStringLiteral("count")).toInt(1);
    } else if (cmd == QLatin1String("sim")) {
        const QString state = command.value(QStringLiteral("state")).toString();
        // Any unknown state counts as ready.
        m_sim = state == QLatin1String("absent") ? Sim::Absent
            : state == QLatin1String("pin")      ? Sim::PinRequired
                                                 : Sim::Ready;
        // "cme" goes back to false on every sim command, while an absent "pin" keeps the current
        // PIN.
        m_simErrorIsCme = command.value(QStringLiteral("cme")).toBool(false);
        m_pin = command.value(QStringLiteral("pin")).toString(m_pin);
    } else if (cmd == QLatin1String("vanish")) {
        vanish(command.value(QStringLiteral("back")).toInt(0));
    } else if (cmd == QLatin1String("back")) {
        comeBack();
    } else if (cmd == QLatin1String("reports")) {
        // An invalid mode is ignored and the previous one stays.
        setReports(command.value(QStringLiteral("mode")).toString());
    } else if (cmd == QLatin1String("escape")) {
        m_escapeAnswers = command.value(QStringLiteral("answer")).toBool(true);
    }
}

bool ModemSimulator::answerStandard(const QString &body, const QString &rawBody)
{
    // AT+CSCS=? lists these and AT+CSCS= accepts only these.
    static const QStringList charsets
        = { QStringLiteral("GSM"), QStringLiteral("IRA"), QStringLiteral("UCS2"), QStringLiteral("HEX") };
    // The lambda returns true so each branch can return its result directly.
    auto answer = [this](const QString &line) {
        reply(line);
        ok();
        return true;
    };
    if (body == QLatin1String("I"))
        return answer(QStringLiteral("MODEMSIM %1")
                          .arg(m_kind == 1 ? QLatin1String("SIM-CDMA800") : QLatin1String("SIM-GSM900")));
    if (body == QLatin1String("+CIMI"))
        return answer(QStringLiteral("46001123456789%1").arg(m_kind));
    if (body == QLatin1String("+CSCS?"))
        return answer(QStringLiteral("+CSCS: \"%1\"").arg(m_charset));
    if (body == QLatin1String("+CSCS=?"))
        return answer(QStringLiteral("+CSCS: (\"%1\")").arg(charsets.join(QLatin1String("\",\""))));
    if (body.startsWith(QLatin1String("+CSCS="))) {
        // Quotes are removed and the name upper-cased, so "ucs2" is accepted as UCS2.
        const QString wanted = rawBody.mid(6).remove(QLatin1Char('"')).toUpper();
        if (!charsets.contains(wanted)) {
            error();
            return true;
        }
        m_charset = wanted;
        ok();
        return true;
    }
    if (body == QLatin1String("+CFUN?"))
        return answer(QStringLiteral("+CFUN: %1").arg(m_power));
    if (body == QLatin1String("+CFUN=?"))
        return answer(QStringLiteral("+CFUN: (0,1,4),(0-1)"));
    if (body.startsWith(QLatin1String("+CFUN="))) {
        // Only the first field counts, and a non-number gives 0, which is accepted. The stored
        // mode is only reported back by AT+CFUN?.
        const int mode = body.mid(6).section(QLatin1Char(','), 0, 0).toInt();
        if (mode != 0 && mode != 1 && mode != 4) {
            error();
            return true;
        }
        m_power = mode;
        ok();
        return true;
    }
    // Only the message storage of the SIM: the driver's own "AT+CPMS=..." keeps its answer.
    if (body == QLatin1String("+CPMS=?"))
        return answer(QStringLiteral("+CPMS: (\"SM\"),(\"SM\"),(\"SM\")"));
    if (body == QLatin1String("+CPMS?"))
        return answer(QStringLiteral("+CPMS: \"SM\",%1,30,\"SM\",%1,30,\"SM\",%1,30").arg(m_store.size()));
    if (body == QLatin1String("+CMGF=?"))
        return answer(QStringLiteral("+CMGF: (0,1)"));
    if (body == QLatin1String("+CNUM"))
        return answer(QStringLiteral("+CNUM: \"\",\"%1\",129").arg(QStringLiteral("13800000000")));
    if (body == QLatin1String("+CREG=?"))
        return answer(QStringLiteral("+CREG: (0-2)"));
    // Setting the registration mode is accepted and changes nothing.
    if (body.startsWith(QLatin1String("+CREG="))) {
        ok();
        return true;
    }
    if (body == QLatin1String("+CHUP=?")) {
        ok();
        return true;
    }
    // False passes the command on to the handleCommand chain.
    return false;
}
