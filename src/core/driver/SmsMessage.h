#pragma once

#include "DeviceKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// What a message text asks to be sent as; decided by its first five characters.
enum class MessageKind {
    Text, // ordinary text, 70-character UCS2 pieces
    WapPush, // "[WAP]" address § title
    Bookmark, // "[BOO]" address § name
    Settings, // "[HOM]" seven fields
};

// Why a piece could not be built. The driver finishes such a message instead of sending garbage.
enum class BuildError {
    None,
    InvalidNumber, // the recipient number is empty, holds something other than digits, or is too long
    BadWapText, // separators missing, too few fields, or a bearer other than "0"/"1"
    TooLong, // a WAP payload that needs more parts than a concatenation header can count
    WapOnCdma, // a CDMA modem sends text in text mode and has no way to send a WAP PDU
};

// The message in hand of one driver instance: what the builders read and fill, from the hand-over
// until its last piece or part has been accepted.
struct SmsMessage
{
    static constexpr int PieceChars = 70;
    // A part of a concatenated text: the six octets of its header leave room for 67 characters.
    static constexpr int PartChars = 67;
    static constexpr int MaxParts = 255; // the header counts parts in one octet

    // Set when the message is handed over.
    QString InceptCode; // recipient number, digits only
    QString MessageText; // text still to be sent, placeholders already replaced
    qint16 Life = 0; // validity code
    bool FlashFlag = false;

    // The piece now being sent; empty when the next one is to be built.
    QString PduText; // hex PDU, or "CDMA" for a CDMA modem
    QString PduLengthText; // argument after "AT+CMGS="
    QByteArray CdmaBytes; // CDMA modems: bytes written after the prompt, ending with Ctrl-Z
    int PieceLength = 0; // characters of MessageText that the text piece carries

    // WAP part table: PartTable[0] is part 1.
    QStringList PartTable;
    qint16 PartCount = 0;
    qint16 PartsSent = 0;

    // A long text sent as one concatenated message: its reference (0-255) and how many parts it
    // has; a reference of -1 sends the text in independent pieces.
    int ConcatReference = -1;
    int ConcatCount = 0;

    static MessageKind kindOf(QStringView text);
    // "WAP PUSH", "WAP书签", "WAP主页", or empty for ordinary text.
    static QString kindLabel(MessageKind kind);
    static QString errorText(BuildError error);

    MessageKind kind() const { return kindOf(MessageText); }

    // Builds the piece to send next into PduText, PduLengthText (and CdmaBytes) with the builder
    // the message kind asks for. On an error the piece stays empty.
    BuildError buildPiece(DeviceKind S_Equipment);

    // The piece in PduText has been accepted ("+CMGS"): empties it and, for text, drops the characters
    // it carried. Returns true when another piece or part remains to be sent. The part table is left
    // as it is, so that the caller can still name the number of parts; clearParts() then empties it.
    bool pieceAccepted();

    void clearPiece();
    void clearParts();

    // Makes an ordinary text longer than one message into one concatenated message with this
    // reference. False (and independent pieces) for a short text, a WAP message, a CDMA modem
    // (its text mode has no header) or a text of more parts than the header counts.
    bool startConcatenation(int reference, DeviceKind S_Equipment);
};
