/*
 * Counts pieces by building each on a scratch message until pieceAccepted reports nothing left,
 * and words a refusal for counts above MaxWithoutMany.
 */
#include "PieceLimit.h"

std::variant<int, BuildError> PieceLimit::count(const QString &to, const QString &text, DeviceKind kind)
{
    SmsMessage message;
    message.InceptCode = to;
    message.MessageText = text;
    int count = 0;
    do {
        // Any build error ends the count and is returned instead of a number.
        if (const BuildError error = message.buildPiece(kind); error != BuildError::None)
            return error;
        ++count;
    } while (message.pieceAccepted());
    return count;
}

QString PieceLimit::refusal(int pieces, bool many)
{
    if (many || pieces <= MaxWithoutMany)
        return QString();
    return QStringLiteral("the text becomes %1 messages; give --many to send more than %2")
        .arg(pieces)
        .arg(MaxWithoutMany);
}
