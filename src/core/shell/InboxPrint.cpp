/*
 * Builds the printable grid for received messages: a caption row with fixed column widths, then
 * one row per record in list order, with each read state turned into its label by stateText.
 */
#include "InboxPrint.h"

#include "core/store/MessageCodes.h"

QString InboxPrint::stateText(int readState)
{
    if (readState == MessageCodes::Unread)
        return QStringLiteral("未读");
    if (readState == MessageCodes::Read)
        return QStringLiteral("已读");
    // Any state other than Unread or Read, unknown codes included, prints as replied.
    return QStringLiteral("已回复");
}

PrintGrid InboxPrint::grid(const QList<MessageStore::InboxRecord> &records)
{
    PrintGrid grid;
    grid.setSize(5, 1);
    const QStringList captions = { QStringLiteral("状态"), QStringLiteral("发件人"), QStringLiteral("手机号码"),
        QStringLiteral("接收时间"), QStringLiteral("短信内容") };
    constexpr int widths[] = { 600, 1514, 1050, 2064, 5650 };
    for (int c = 0; c < 5; ++c) {
        grid.setText(0, c, captions.at(c));
        grid.setColumnWidth(c, widths[c]);
    }
    for (const MessageStore::InboxRecord &r : records)
        grid.appendRow({ stateText(r.readState), r.name, r.number, r.receivedAt, r.text });
    return grid;
}
