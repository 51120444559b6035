/*
 * Carries out the main window's folder commands on selected or all messages: moving between the
 * pending and queue folders, deleting, restoring and marking read state. Each change goes through
 * write(), which lets BackgroundWork::writeRows pick a worker thread or the window's connection by
 * row count, and returns the ids the store changed or the reason it refused. The ids then drive
 * the list: removeRows takes them out and picks the row to show, or refreshMessageRow redraws
 * them, and folder counts are recounted. While devices are connected, stop commands hand ids to
 * the device window instead.
 */
#include "FolderCommands.h"

#include "BackgroundWork.h"
#include "DeviceWindowHook.h"
#include "FrmMain.h"
#include "ListSmsModel.h"
#include "MessageListView.h"
#include "Prompt.h"
#include "RightCheck.h"
#include "ShellContext.h"
#include "SoundCues.h"
#include "core/base/SystemSettings.h"
#include "core/shell/OperatorSession.h"
#include "core/store/FolderQuery.h"
#include "core/store/StoreFailure.h"

namespace {
const QString WritingText = QStringLiteral("请稍候，正在处理所选短信息……");
}

FolderCommands::FolderCommands(FrmMain &main, ShellContext &context)
    : m_main(main)
    , m_context(context)
{
}

QString FolderCommands::refusedText(const QString &why, const QString &notDone)
{
    return QStringLiteral("数据库未能完成该操作：%1，%2。").arg(why, notDone);
}

void FolderCommands::storeRefused(const QString &why, const QString &notDone)
{
    m_context.prompt->warning(&m_main, refusedText(why, notDone));
}

FolderCommands::Written FolderCommands::write(
    qsizetype rows, const QString &progressText, const std::function<MessageStore::Changed(MessageStore &)> &change)
{
    // changed stays empty, with why set, when the connection would not open or the store reported
    // a failure.
    Written written;
    BackgroundWork::writeRows(
        &m_main, progressText, rows, m_context.db, m_context.folder, [&](QSqlDatabase db, const QString &openError) {
            if (!db.isOpen()) {
                written.why = openError;
                return;
            }
            MessageStore store(db);
            written.changed = change(store);
            if (!written.changed)
                written.why = StoreFailure::describe(store.lastSqlError());
        });
    return written;
}

int FolderCommands::shownFolder() const
{
    return m_main.shownFolder();
}

QList<qint64> FolderCommands::selectedIds() const
{
    QList<qint64> ids;
    for (int row : m_main.ListSMS()->selectedRowNumbers())
        ids << m_main.listModel()->idAt(row);
    return ids;
}

qint64 FolderCommands::currentId() const
{
    const QList<int> rows = m_main.ListSMS()->selectedRowNumbers();
    // Example: with rows 2 and 5 selected and the cursor on 5, row 5 is used; with the cursor on
    // 7, row 2; with nothing selected, 0.
    if (rows.isEmpty())
        return 0;
    const int current = m_main.ListSMS()->currentIndex().row();
    return m_main.listModel()->idAt(rows.contains(current) ? current : rows.first());
}

void FolderCommands::play(const QString &sound)
{
    m_context.sounds->play(sound, m_context.settings->AUTO_PLAY_WAVE);
}

void FolderCommands::removeRows(const QList<qint64> &ids)
{
    ListSmsModel *model = m_main.listModel();
    // Example: changed rows 3, 4 and 5 give a last row of 5 and a place of 3, so after removal the
    // row that followed them, now at 3, is shown, clamped to the last row; -1 means none of them
    // was listed.
    int place = model->lastRowOf(ids);
    if (place >= 0)
        place -= int(ids.size()) - 1;
    m_main.removeMessageRows(ids);
    m_main.recountFolders();
    const int rows = model->rowCount();
    if (rows == 0 || place < 0)
        m_main.showMessageRow(-1);
    else
        m_main.showMessageRow(qMin(place, rows - 1));
}

void FolderCommands::moveSelected(int from, int to)
{
    // Selected rows belong to the shown folder, so a command from any other folder does nothing.
    if (shownFolder() != from)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    const Written moved
        = write(ids.size(), WritingText, [&](MessageStore &store) { return store.moveFolder(ids, from, to); });
    if (!moved.changed) {
        storeRefused(moved.why, NotMoved);
        return;
    }
    removeRows(*moved.changed);
}

void FolderCommands::moveAll(int from, int to)
{
    const ListFilter filter = m_context.session->listFilter();
    // The row count that decides between worker thread and window connection is the folder's
    // count, not the rows shown.
    const Written moved = write(m_main.folderCount(from), WritingText,
        [&](MessageStore &store) { return store.moveAllInFolder(from, to, filter); });
    if (!moved.changed) {
        storeRefused(moved.why, NotMoved);
        return;
    }
    if (moved.changed->isEmpty())
        return;
    const int shown = shownFolder();
    // The list changes only if it shows one of the two folders: rows leave the source, and the
    // target is reloaded to pick up the arrivals.
    if (shown == from)
        removeRows(*moved.changed);
    else if (shown == to)
        m_main.Load_SMS(to);
    m_main.recountFolders();
}

void FolderCommands::sendSelected()
{
    if (shownFolder() == FolderQuery::Pending && m_main.listModel()->rowCount() == 0) {
        m_context.prompt->warning(&m_main, NoPending);
        return;
    }
    // From a folder other than pending this returns silently inside moveSelected.
    moveSelected(FolderQuery::Pending, FolderQuery::Queue);
}

void FolderCommands::sendAllPending()
{
    moveAll(FolderQuery::Pending, FolderQuery::Queue);
}

void FolderCommands::stopSelected()
{
    if (shownFolder() != FolderQuery::Queue)
        return;
    if (m_main.listModel()->rowCount() == 0) {
        m_context.prompt->warning(&m_main, NoQueued);
        return;
    }
    DeviceWindowHook *devices = m_main.deviceWindow();
    // Without a device window, or with none connected, the messages are moved directly below.
    if (devices && devices->connectedCount() > 0) {
        // A message a device is sending is moved back by the dispatcher once its numbers are answered.
        for (qint64 id : selectedIds())
            devices->requestStop(id);
        m_main.showStatus(StopByDevices);
        play(SoundCues::Muff);
        return;
    }
    moveSelected(FolderQuery::Queue, FolderQuery::Pending);
}

void FolderCommands::stopAllQueued()
{
    DeviceWindowHook *devices = m_main.deviceWindow();
    if (devices && devices->connectedCount() > 0) {
        // The ids are read on this thread from the window's connection with the session's list
        // filter, the same filter moveAll uses.
        const QVector<qint64> ids
            = FolderQuery(m_context.db).ids(FolderQuery::Queue, m_context.session->listFilter(), Qt::AscendingOrder);
        if (ids.isEmpty())
            return;
        for (qint64 id : ids)
            devices->requestStop(id);
        m_main.showStatus(StopByDevices);
        play(SoundCues::Muff);
        return;
    }
    moveAll(FolderQuery::Queue, FolderQuery::Pending);
}

void FolderCommands::deleteMessages()
{
    const int folder = shownFolder();
    // Folders numbered below Inbox and an empty list are ignored without a message.
    if (folder < FolderQuery::Inbox || m_main.listModel()->rowCount() == 0)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        m_context.prompt->error(&m_main, ChooseToDelete);
        return;
    }
    // Queued messages are not deleted here; the command only plays the Muff cue.
    if (folder == FolderQuery::Queue) {
        play(SoundCues::Muff);
        return;
    }
    // In the deleted folder the messages go for good after a confirmation; elsewhere they are
    // marked deleted with the operator's name.
    const bool forGood = folder == FolderQuery::Deleted;
    if (forGood && !m_context.prompt->ask(&m_main, DeleteForGoodQuestion))
        return;
    const QString operatorName = m_context.session->User_Name;
    const Written deleted = write(ids.size(), QStringLiteral("请稍候，正在删除短信息中……"), [&](MessageStore &store) {
        return forGood ? store.deleteForGood(ids) : store.markDeleted(ids, folder, operatorName);
    });
    if (!deleted.changed) {
        storeRefused(deleted.why, NotDeleted);
        return;
    }
    removeRows(*deleted.changed);
    play(SoundCues::Del);
}

void FolderCommands::restoreMessages()
{
    if (shownFolder() != FolderQuery::Deleted || m_main.listModel()->rowCount() == 0)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        m_context.prompt->error(&m_main, ChooseToRestore);
        return;
    }
    const Written restored = write(ids.size(), WritingText, [&](MessageStore &store) { return store.restore(ids); });
    if (!restored.changed) {
        storeRefused(restored.why, NotRestored);
        return;
    }
    removeRows(*restored.changed);
}

bool FolderCommands::applyReadState(const QList<qint64> &ids, int readState)
{
    const Written marked
        = write(ids.size(), WritingText, [&](MessageStore &store) { return store.setReadState(ids, readState); });
    if (!marked.changed) {
        storeRefused(marked.why, NotMarked);
        return false;
    }
    // Only the ids the store reports are redrawn; rows it skipped keep their look.
    for (qint64 id : *marked.changed)
        m_main.refreshMessageRow(id);
    m_main.recountFolders();
    return true;
}

void FolderCommands::markUnread()
{
    if (shownFolder() == FolderQuery::Inbox && m_main.listModel()->rowCount() > 0)
        applyReadState(selectedIds(), MessageCodes::Unread);
}

void FolderCommands::markRead()
{
    if (shownFolder() == FolderQuery::Inbox && m_main.listModel()->rowCount() > 0)
        applyReadState(selectedIds(), MessageCodes::Read);
}

void FolderCommands::markReplied()
{
    // Only received messages have this state; the store leaves outgoing ones alone.
    if (m_main.listModel()->rowCount() > 0)
        applyReadState(selectedIds(), MessageCodes::Replied);
}
