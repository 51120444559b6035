/*
 * Turns delivery-report status codes and states into the text shown in a message's delivery cell.
 * meaning() looks a code up in a fixed table and falls back to its hex form. stateOf() sorts a
 * code into delivered, awaiting or undelivered by range. cell() puts a failure cause, a report
 * state and a report time together into one line.
 */
#include "DeliveryStatusText.h"

#include <QHash>

namespace {

const QHash<int, QString> &meanings()
{
    static const QHash<int, QString> table {
        { 0x00, QStringLiteral("已送达") },
        { 0x01, QStringLiteral("已转交，无法确认送达") },
        { 0x02, QStringLiteral("已被替换") },
        { 0x20, QStringLiteral("网络拥塞，仍在重试") },
        { 0x21, QStringLiteral("对方忙，仍在重试") },
        { 0x22, QStringLiteral("对方无应答，仍在重试") },
        { 0x23, QStringLiteral("服务被拒绝，仍在重试") },
        { 0x24, QStringLiteral("服务质量不可用，仍在重试") },
        { 0x25, QStringLiteral("对方出错，仍在重试") },
        { 0x40, QStringLiteral("远端程序出错") },
        { 0x41, QStringLiteral("号码不兼容") },
        { 0x42, QStringLiteral("连接被拒绝") },
        { 0x43, QStringLiteral("未开通此服务") },
        { 0x44, QStringLiteral("服务质量不可用") },
        { 0x45, QStringLiteral("无互通服务") },
        { 0x46, QStringLiteral("已超过有效期") },
        { 0x47, QStringLiteral("已被发送方删除") },
        { 0x48, QStringLiteral("已被服务中心删除") },
        { 0x49, QStringLiteral("短信不存在") },
        { 0x60, QStringLiteral("网络拥塞") },
        { 0x61, QStringLiteral("对方忙") },
        { 0x62, QStringLiteral("对方无应答") },
        { 0x63, QStringLiteral("服务被拒绝") },
        { 0x64, QStringLiteral("服务质量不可用") },
        { 0x65, QStringLiteral("对方出错") },
    };
    return table;
}

} // namespace

QString DeliveryStatusText::meaning(int status)
{
    const auto it = meanings().constFind(status);
    if (it != meanings().constEnd())
        return *it;
    // Only the low byte is shown, as two upper-case hex digits: 0x7 shows as 0x07, and 300 (0x12C)
    // shows as 0x2C.
    const QString code = QString::number(status & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return UnknownText.arg(QLatin1String("0x") + code);
}

MessageCodes::DeliveryState DeliveryStatusText::stateOf(int status)
{
    // The ranges are decided here and not by the table, so a code missing from the table still
    // gets a state. Anything from 0x40 up, or below zero, is undelivered.
    if (status >= 0x00 && status <= 0x1F)
        return MessageCodes::Delivered;
    if (status >= 0x20 && status <= 0x3F)
        return MessageCodes::Awaiting;
    return MessageCodes::Undelivered;
}

QString DeliveryStatusText::cell(int reportState, int reportStatus, const QDateTime &reportTime, int failCause)
{
    // A known failure cause takes precedence over whatever the delivery report says.
    if (failCause == MessageCodes::OptedOut)
        return OptedOutText;
    if (failCause == MessageCodes::InvalidNumber)
        return InvalidNumberText;
    switch (reportState) {
    case MessageCodes::Delivered:
        return reportTime.isValid()
            ? DeliveredText + QLatin1Char(' ') + reportTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : DeliveredText;
    case MessageCodes::Undelivered:
        return UndeliveredText.arg(meaning(reportStatus));
    case MessageCodes::Awaiting:
        return AwaitingText;
    // A report state that matches none of the cases leaves the cell empty.
    default:
        return QString();
    }
}
