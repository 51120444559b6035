/*
 * Decides what kind of message a text is and builds, piece by piece, what the driver writes for
 * it. buildPiece picks a WAP builder or the text codec by the text's prefix. After each accepted
 * piece, pieceAccepted clears it and, for text, cuts the sent characters off MessageText, so the
 * next build starts where the last one ended. WAP messages are instead done once PartsSent reaches
 * PartCount in their part table. startConcatenation marks a long text to go out as the parts of
 * one message.
 */
#include "SmsMessage.h"

#include "PduCodec.h"
#include "WapEncoder.h"

MessageKind SmsMessage::kindOf(QStringView text)
{
    // Shorter texts are ordinary even when they begin with a prefix: there is nothing after it.
    if (text.size() < 6)
        return MessageKind::Text;
    // For example, "[WAP]x" has six characters and is a WAP push, while "[WAP]" alone is ordinary
    // text.
    const QStringView prefix = text.first(5);
    if (prefix == u"[WAP]")
        return MessageKind::WapPush;
    if (prefix == u"[BOO]")
        return MessageKind::Bookmark;
    if (prefix == u"[HOM]")
        return MessageKind::Settings;
    return MessageKind::Text;
}

QString SmsMessage::kindLabel(MessageKind kind)
{
    switch (kind) {
    case MessageKind::WapPush:
        return QStringLiteral("WAP PUSH");
    case MessageKind::Bookmark:
        return QStringLiteral("WAP书签");
    case MessageKind::Settings:
        return QStringLiteral("WAP主页");
    case MessageKind::Text:
        break;
    }
    return {};
}

QString SmsMessage::errorText(BuildError error)
{
    switch (error) {
    case BuildError::None:
        break;
    case BuildError::InvalidNumber:
        return QStringLiteral("recipient number must be 1 to 20 digits");
    case BuildError::BadWapText:
        return QStringLiteral("WAP text lacks its fields: [WAP]/[BOO] need address§title, "
                              "[HOM] needs seven §-separated fields with bearer 0 or 1");
    case BuildError::TooLong:
        return QStringLiteral("WAP payload needs more than 255 parts");
    case BuildError::WapOnCdma:
        return QStringLiteral("a CDMA modem cannot send WAP messages");
    }
    return {};
}

BuildError SmsMessage::buildPiece(DeviceKind S_Equipment)
{
    const MessageKind messageKind = kind();
    // The piece is cleared so that an earlier piece is not sent again along with the error.
    if (messageKind != MessageKind::Text && S_Equipment == DeviceKind::CdmaModem) {
        clearPiece();
        return BuildError::WapOnCdma;
    }
    switch (messageKind) {
    case MessageKind::WapPush:
        return WapEncoder::BuildWapPushPdu(*this);
    case MessageKind::Bookmark:
        return WapEncoder::BuildBookmarkPdu(*this);
    case MessageKind::Settings:
        return WapEncoder::BuildSettingsPdu(*this);
    case MessageKind::Text:
        break;
    }
    return PduCodec::BuildTextPdu(*this, S_Equipment);
}

bool SmsMessage::pieceAccepted()
{
    clearPiece();
    if (kind() != MessageKind::Text)
        return PartsSent < PartCount;
    // For example, 150 characters with a 70-character piece leave 80 and return true; a piece that
    // took the rest returns false.
    if (PieceLength > 0 && MessageText.size() > PieceLength) {
        MessageText.remove(0, PieceLength);
        PieceLength = 0;
        return true;
    }
    PieceLength = 0;
    return false;
}

void SmsMessage::clearPiece()
{
    PduText.clear();
    PduLengthText.clear();
    CdmaBytes.clear();
}

void SmsMessage::clearParts()
{
    PartTable.clear();
    PartCount = 0;
    PartsSent = 0;
    ConcatReference = -1;
    ConcatCount = 0;
}

bool SmsMessage::startConcatenation(int reference, DeviceKind S_Equipment)
{
    ConcatReference = -1;
    ConcatCount = 0;
    // A text of 70 characters or fewer fits in one piece and needs no header.
    if (S_Equipment == DeviceKind::CdmaModem || kind() != MessageKind::Text || MessageText.size() <= PieceChars)
        return false;
    const int count = PduCodec::partCount(MessageText);
    if (count > MaxParts)
        return false;
    // Only the low octet is kept, so reference 300 becomes 44.
    ConcatReference = reference & 0xFF;
    ConcatCount = count;
    return true;
}
