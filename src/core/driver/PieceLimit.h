#pragma once

#include "DeviceKind.h"
#include "SmsMessage.h"

#include <QString>
#include <variant>

// How many messages a text goes out as per recipient, and the bound above which a tool asks for
// --many first: a text that long is most likely a mistake (a file given as the text).
class PieceLimit final
{
public:
    static constexpr int MaxWithoutMany = 10;

    // The messages the driver makes of `text` for `to` on a device of this kind, or the error
    // that stops it.
    static std::variant<int, BuildError> count(const QString &to, const QString &text, DeviceKind kind);
    // "" when `pieces` go without asking (or `many` was given); else the one line a tool prints.
    static QString refusal(int pieces, bool many);

private:
    PieceLimit() = delete;
};
