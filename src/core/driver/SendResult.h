#pragma once

#include <QtGlobal>

// What a driver reports through SmsSendResult: an idle poll asking for work, or the outcome of the
// message it was handed.
enum class SendResult : qint16 {
    IdlePoll = 0,
    Sent = 1,
    Failed = 2,
    InvalidNumber = 3, // refused by the network as no valid number: resending cannot help
    // The modem took the text but never answered, as often as the device's resend count allows. The
    // message may have gone out: it is recorded failed and never handed to a device again.
    TimedOut = 4,
};
