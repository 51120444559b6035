#pragma once

#include "core/base/PrintGrid.h"
#include "core/store/MessageStore.h"

#include <QList>
#include <QString>

// The received messages as the grid print facility prints them: a caption row, then one row per
// message with its state, sender name, number, time of receipt and text.
class InboxPrint final
{
public:
    static inline const QString Title = QStringLiteral("收件箱短信息");

    static PrintGrid grid(const QList<MessageStore::InboxRecord> &records);
    // "未读", "已读", or "已回复" for any other state.
    static QString stateText(int readState);

private:
    InboxPrint() = delete;
};
