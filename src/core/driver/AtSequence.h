#pragma once

#include "AtStep.h"
#include "DeviceKind.h"
#include "LinkState.h"

#include <QString>

// What follows the final answer ("OK", "ERROR", "+CMS ERROR") to a step of bringing a device up,
// or of reading and deleting what it received: the next step with its status text, tries and
// time, another try of the same step, the device ready, or the record passed over. The sending
// steps answer pieces and are not decided here.
class AtSequence final
{
public:
    static inline const QString ConnectText1 = QStringLiteral("与GSM/CDMA设备建立连接中……");
    static inline const QString ConnectText2 = QStringLiteral("与GSM/CDMA设备建立连接中…………");
    static inline const QString ParamsText = QStringLiteral("设置GSM/CDMA设备通信参数中…………");
    static inline const QString StorageText = QStringLiteral("正在设置GSM/CDMA设备中的内存区……");
    static inline const QString ListText = QStringLiteral("正在读取GSM/CDMA设备中已存短信…………");
    static inline const QString DeleteStoredText = QStringLiteral("正在删除GSM/CDMA设备中已存短信息…………");
    static inline const QString InitAckText = QStringLiteral("正在读取GSM/CDMA设备中已存短信………………");
    static inline const QString IndicationsText = QStringLiteral("启动GSM/CDMA设备即时接收短信功能…………");
    static inline const QString ReceivingText = QStringLiteral("正在接收短信息…………");
    static inline const QString ReadRetryText = QStringLiteral("正在读取GSM/CDMA设备刚收到短信息…………");

    struct Answer
    {
        bool ok = false;
        // "+CMS ERROR"/"+CME ERROR" to a listing or a read: the modem refuses that record (a
        // missing index, a record it cannot give); it is skipped, not deleted, and the device stays.
        bool refused = false;
        bool retriesLeft = true;
        DeviceKind kind = DeviceKind::GsmPhone;
        // Bringing the device up again after a hung send: the stored messages were listed already.
        bool reinitialising = false;
        bool hasToDelete = false;
    };

    struct Next
    {
        enum class Action { Nothing, Step, Retry, Connected, SkipRecord };
        Action action = Action::Nothing;
        AtStep::Id step = AtStep::Id::None; // for Step
        LinkState lamp = LinkState::Working;
        QString text; // the status text of the step, or of the retry
        int retries = 0;
        int seconds = 0;
    };

    static Next afterFinal(AtStep::Id step, const Answer &answer);

private:
    AtSequence() = delete;
};
