/*
 * Holds one outgoing message from take() until clear(). take() fills the SmsMessage from a
 * request, may start concatenation and counts the pieces with a dry run. The driver then builds
 * and sends pieces from sms(), retries through tryAgain and numbers pieces with acceptPiece. The
 * status texts name the recipient by appellation, or by number when that is empty.
 */
#include "MessageInHand.h"

#include "core/base/Placeholders.h"

#include <QRandomGenerator>

#include <algorithm>

MessageInHand::MessageInHand()
    : m_concatReference(int(QRandomGenerator::global()->bounded(256)))
{
}

void MessageInHand::take(const Request &request, DeviceKind kind, bool longAsOne, bool countPieces)
{
    m_id = request.id;
    const QString text = filledText(request);
    m_sms.InceptCode = request.number;
    m_sms.MessageText = text;
    m_sms.Life = request.life;
    m_sms.FlashFlag = request.flash;
    m_appellation = request.appellation;
    m_kindLabel = SmsMessage::kindLabel(SmsMessage::kindOf(text));
    m_sms.clearPiece();
    m_sms.PieceLength = 0;
    m_resendCount = 0;
    m_textWritten = false;
    m_sms.clearParts();
    // The reference advances only when concatenation really starts, wrapping at 256: 255 is
    // followed by 0.
    if (longAsOne && m_sms.startConcatenation(m_concatReference, kind))
        m_concatReference = (m_concatReference + 1) & 0xFF;
    m_pieceNo = 0;
    m_pieceCount = countPieces ? this->countPieces(kind) : 0;
}

QString MessageInHand::filledText(const Request &request)
{
    return Placeholders::filled(request.text, request.appellation, request.individuality);
}

int MessageInHand::countPieces(DeviceKind kind) const
{
    // A dry run of the builder on a copy, so the count is always what the send loop will do.
    SmsMessage copy = m_sms;
    // A cap, so the dry run ends even if pieceAccepted never reports the text used up.
    constexpr int MostPieces = 1000;
    int count = 0;
    while (count < MostPieces) {
        if (copy.buildPiece(kind) != BuildError::None)
            break;
        ++count;
        if (!copy.pieceAccepted())
            break;
    }
    // Reports at least one piece, even when the first build fails, for example on an invalid
    // number.
    return std::max(count, 1);
}

void MessageInHand::clear()
{
    m_sms.MessageText.clear();
    m_sms.clearPiece();
    m_textWritten = false;
}

bool MessageInHand::tryAgain(int allowed)
{
    // Example with allowed 2: three calls give true, true, false; only take() resets the count.
    if (m_resendCount >= allowed)
        return false;
    ++m_resendCount;
    return true;
}

QString MessageInHand::who() const
{
    return m_appellation.isEmpty() ? m_sms.InceptCode : m_appellation;
}

QString MessageInHand::sendingText(bool second) const
{
    return QStringLiteral("正在向“%1”发送%2短信息中%3")
        .arg(who(), m_kindLabel, second ? QStringLiteral("…………") : QStringLiteral("……"));
}

QString MessageInHand::resultText(const QString &ending) const
{
    return QStringLiteral("“%1”%2%3").arg(who(), m_kindLabel, ending);
}
