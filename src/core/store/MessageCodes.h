#pragma once

#include <QString>

// The codes of the message tables and the display rules that every window shares.
namespace MessageCodes {

// SJNote.Info_Sort: the folder of a message (the deleted folder is Info_Del_State = 1).
enum InfoSort : int { Inbox = 1, Pending = 2, Queue = 3, Sent = 4 };

// SJNote.Info_Read_State: reading state of a received message or type of an outgoing one; also the
// index of the row's status icon.
enum ReadState : int {
    Unread = 1,
    Read = 2,
    Replied = 3,
    Ordinary = 4,
    Forwarded = 5,
    Reply = 6,
    TimedOnce = 7,
    TimedDaily = 8,
};

// NUM_INFO.SMS_State: delivery state of one number.
enum SmsState : int { SenderRow = 0, Waiting = 1, SentOk = 2, SendFailed = 3, WithDevice = 88 };

// NUM_INFO.Report_State: what the delivery reports say of a number; SMS_Report_Ref.Ref_State of
// one part.
enum DeliveryState : int { NoReport = 0, Awaiting = 1, Delivered = 2, Undelivered = 3 };

// NUM_INFO.Fail_Cause: why a number is recorded failed, when it was not the device.
// InvalidNumber: the number was not one (PhoneNumber::entry) when it was entered; it is "号码无效"
// and never handed to a device.
enum FailCause : int { NoCause = 0, OptedOut = 1, InvalidNumber = 2 };

// SMS_OptOut.OptOut_Source: how a number came onto the do-not-send list.
enum OptOutSource : int { ByMessage = 1, ByOperator = 2 };

// SJNote.Info_Origin: who made an outgoing message. Only the operators' messages carry the
// unsubscribe signature, and only the unsubscribe confirmation reaches a listed number.
enum MessageOrigin : int { OperatorMessage = 0, AutoReplyMessage = 1, OptOutConfirmation = 2, ScheduledMessage = 3 };

// NUM_INFO.NO_Type: network class of a number.
enum NoType : int { UnicomGsm = 1, UnicomCdma = 2, MobileGsm = 3, ServiceNumber = 4, OtherNumber = 5 };

// The groups the dispatcher hands out numbers by: one per mobile network class of NO_Type, and
// everything from ServiceNumber on, which a device of any network may send.
enum class NumberGroup : int { Mobile = 0, UnicomGsm = 1, UnicomCdma = 2, Other = 3 };
constexpr int NumberGroupCount = 4;

// SJNote.Send_Oder.
enum Priority : int { Normal = 1, Urgent = 2, Emergency = 3 };

// SJNote.YX_Days: 15 is the longest validity the network allows.
constexpr int MaxValidity = 15;

// Messages the system generates itself (automatic reply, memo reminder, birthday greeting).
constexpr int GeneratedPriority = Urgent;
constexpr int GeneratedValidity = MaxValidity;

// Trims the number; empty gives 5; otherwise the numeric value of the leading digits of its first
// three characters: 130-132 → 1, 133 → 2, 134-139 → 3, 106 → 4, anything else → 5.
int ClassifyNumber(const QString &number);

QString ValidityLabel(int yxDays);
QString PriorityLabel(int sendOder);

// Share of recipients dealt with (sent or failed), truncated to a whole percent: "40%".
QString Percent_Print(qint64 sendWf, qint64 sendYf, qint64 sendErr);

// The shown content: a WAP push ("[WAP]" + address + "§" + subject) as subject and address.
QString ContentText(const QString &sendInfo);
bool IsWapContent(const QString &sendInfo);

// The party shown for a message: the first recipient's name, else its number; for more than one
// recipient followed by "…共" + total + "人". Received messages show just the sender.
QString RecipientSummary(const QString &firstName, const QString &firstNumber, qint64 total, bool received);

} // namespace MessageCodes
