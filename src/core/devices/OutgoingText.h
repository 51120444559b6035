#pragma once

#include "core/store/MessageCodes.h"

#include <QList>
#include <QString>

struct SendSlot;
class SystemSettings;

// What a device is given for a queued message: the text with the signatures the settings ask for,
// and the network groups a device of a send network serves.
class OutgoingText final
{
public:
    // Appended to every outgoing text when the user chose to recommend the program.
    static inline const QString RecommendationSignature = QStringLiteral("（本短信由Morvica短信息群发平台发送）");

    // The message's text as the device sends it.
    static QString of(const SendSlot &s, const SystemSettings *settings);
    // A field for the driver, on one line.
    static QString oneLine(QString text);
    // The network groups a send network serves, in order of preference.
    static QList<MessageCodes::NumberGroup> groupsFor(const QString &network);

private:
    OutgoingText() = delete;
};
