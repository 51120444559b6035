#pragma once

#include "MessageCodes.h"

#include <QDateTime>
#include <QString>

// What a status report's code (TP-ST) means, and how a recipient's delivery is shown. The one
// table of these texts.
class DeliveryStatusText final
{
public:
    static inline const QString DeliveredText = QStringLiteral("已送达");
    static inline const QString UndeliveredText = QStringLiteral("未送达（%1）");
    static inline const QString AwaitingText = QStringLiteral("等待中");
    static inline const QString OptedOutText = QStringLiteral("已退订");
    static inline const QString InvalidNumberText = QStringLiteral("号码无效");
    static inline const QString UnknownText = QStringLiteral("未知原因（%1）");

    // The meaning of a status code, "未知原因（0x..）" for a code not in the table.
    static QString meaning(int status);
    // The delivery state a status code puts one part in: completed codes deliver, codes of a
    // centre still trying keep it awaiting, the rest (permanent or given-up errors, reserved
    // codes) fail it.
    static MessageCodes::DeliveryState stateOf(int status);
    // The recipient list's "状态报告" cell: "已退订" for a number on the do-not-send list, else
    // "已送达 <time>", "未送达（<meaning>）", "等待中", or empty when no report was asked for.
    static QString cell(int reportState, int reportStatus, const QDateTime &reportTime, int failCause);

private:
    DeliveryStatusText() = delete;
};
