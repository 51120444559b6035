#pragma once

#include "core/store/MessageStore.h"

#include <QList>
#include <QString>
#include <functional>

class FrmMain;
struct ShellContext;

// The commands on the rows of the folder the main window shows: sending and stopping, deleting
// and restoring, the reading states. Each changes the table first and then the rows shown; a
// refusal of the database leaves the list as it was and says what was not done. A command on many
// rows writes on a connection of its own away from the window's thread, under the progress window.
class FolderCommands final
{
public:
    FolderCommands(FrmMain &main, ShellContext &context);

    void sendSelected();
    void sendAllPending();
    void stopSelected();
    void stopAllQueued();
    void deleteMessages();
    void restoreMessages();
    void markUnread();
    void markRead();
    void markReplied();

    // Sets the reading state of received messages and shows it in their rows and the counts;
    // false (and why, to the operator) when the database refused.
    bool applyReadState(const QList<qint64> &ids, int readState);
    // Tells the operator that the database refused a command and what was not done; the list
    // stays as it was.
    void storeRefused(const QString &why, const QString &notDone);

    int shownFolder() const;
    // The IDs of the selected rows, top to bottom.
    QList<qint64> selectedIds() const;
    // The message of the current row (the selected one the keyboard is on), 0 when none.
    qint64 currentId() const;

    static inline const QString NoPending = QStringLiteral("当前“待发送短信”中没有短信！");
    static inline const QString NoQueued = QStringLiteral("当前“发送队列中”中没有短信！");
    static inline const QString StopByDevices
        = QStringLiteral("由于当前后台有GSM/CDMA设备正在工作，您所选择“停止发送”的短信息必须由后台完成操作。请稍等……");
    static inline const QString ChooseToDelete = QStringLiteral("请选择要删除的记录！");
    static inline const QString ChooseToRestore = QStringLiteral("请选择要还原的数据！");
    static inline const QString DeleteForGoodQuestion
        = QStringLiteral("确定要“彻底删除”所选择的记录吗？（删除后将无法恢复）");
    // What a refused command did not do.
    static inline const QString NotMoved = QStringLiteral("所选短信息仍在原来的文件夹中");
    static inline const QString NotDeleted = QStringLiteral("所选短信息未删除");
    static inline const QString NotRestored = QStringLiteral("所选短信息未还原");
    static inline const QString NotMarked = QStringLiteral("短信息的阅读状态未改变");
    // A message the command found elsewhere than where it was shown (sent, being sent or deleted
    // meanwhile): it was left as it is.
    static inline const QString LeftFolder
        = QStringLiteral("该短信息已不在原来的文件夹中（可能已发送、正在发送或已删除），未删除。");
    // "数据库未能完成该操作：<why>，<what was not done>。"
    static QString refusedText(const QString &why, const QString &notDone);

private:
    // The outcome of a write: the rows changed, or why nothing was.
    struct Written
    {
        MessageStore::Changed changed;
        QString why;
    };
    // Runs a change of the store over `rows` rows: a few at once on the window's connection, many
    // away from the window's thread on a connection of its own, with `progressText` shown.
    Written write(qsizetype rows, const QString &progressText,
        const std::function<MessageStore::Changed(MessageStore &store)> &change);
    // The rows of these messages leave the list; the row now at the place of the last of them
    // (or the last row) becomes the selected one; the counts follow the table.
    void removeRows(const QList<qint64> &ids);
    // Moves the selected rows, or every row of the folder, and keeps the shown list current.
    void moveSelected(int from, int to);
    void moveAll(int from, int to);
    void play(const QString &sound);

    FrmMain &m_main;
    ShellContext &m_context;
};
