/*
 * Keeps the state of the message in the editor and moves it to and from DraftTable. newMessage
 * clears it, Record_Data fills it from a stored message, and Save_Sort builds a DraftTable::Save
 * from it, writes it through the saver or the table, and then updates the recipient list with the
 * stored row ids. m_folder keeps the folder as loaded and is sent as expectedSort, so a message
 * that moved meanwhile is not overwritten. DataUpdate is cleared by a load or a save and set when
 * fillNames adds names.
 */
#include "EditorDraft.h"

#include "core/store/DbTime.h"

using namespace MessageCodes;

EditorDraft::EditorDraft(QSqlDatabase db)
    : m_table(std::move(db))
{
}

void EditorDraft::newMessage()
{
    m_id = 0;
    m_folder = 0;
    content = {};
    kind = Ordinary;
    priority = Normal;
    validity = MaxValidity;
    flash = false;
    timing.clear();
    m_recipients.clear();
    DataUpdate = false;
}

bool EditorDraft::Record_Data(qint64 id)
{
    const std::optional<DraftTable::Message> m = m_table.message(id);
    if (!m)
        return false;
    // Both reads finish before any member changes, so a failure leaves the draft untouched.
    std::optional<QList<RecipientList::Row>> rows = m_loader ? m_loader(id) : m_table.recipients(id, {});
    if (!rows)
        return false;
    m_id = id;
    // A deleted message is shown as it is and never written back.
    m_folder = m->deleted ? 0 : m->sort;
    content = MessageContent::fromStored(m->sendInfo);
    kind = m->readState;
    priority = m->priority;
    validity = m->validity;
    flash = m->flash;
    timing = m->timing;
    m_recipients.reset(std::move(*rows));
    DataUpdate = false;
    return true;
}

int EditorDraft::fillNames()
{
    const auto unnamed = [this](bool waitingOnly) {
        QStringList numbers;
        for (const RecipientList::Row &r : m_recipients.rows())
            if (r.name.trimmed().isEmpty() && (!waitingOnly || r.state == RecipientList::Waiting))
                numbers << r.number;
        return numbers;
    };
    // Names are filled only in an editable draft; otherwise nothing is looked up and 0 is
    // returned.
    if (!editable())
        return 0;
    const QStringList numbers = unnamed(false);
    if (numbers.isEmpty())
        return 0;
    if (m_recipients.setMissingNames(m_table.contactNames(numbers)) > 0)
        DataUpdate = true;
    // The count is taken after filling, over waiting rows only; unnamed rows in other states are
    // filled but not counted.
    return int(unnamed(true).size());
}

EditorDraft::Result EditorDraft::Save_Sort(
    SendType sendType, const QDateTime &due, bool daily, qint64 userId, const QString &userName)
{
    Result result;
    if (!editable()) {
        result.error = QStringLiteral("只能修改“待发送短信”和“已发送短信”中的短信息，未保存。");
        return result;
    }
    result.error = content.problem();
    if (!result.error.isEmpty())
        return result;
    if (m_recipients.count() == 0) {
        result.error = QStringLiteral("收件人不可为空！");
        return result;
    }
    DraftTable::Save save;
    DraftTable::Message &m = save.message;
    m.id = m_id;
    // SendNow is stored in Pending and moved to the queue by the same save; the other types use
    // their own value as the folder (KeepSent writes 4).
    m.sort = sendType == SendType::SendNow ? Pending : int(sendType);
    m.readState = kind;
    m.sendInfo = content.stored();
    m.priority = priority;
    m.validity = validity;
    m.flash = flash;
    m.timing = timing;
    // A valid due moment overrides kind, priority and timing. A daily send keeps only the time of
    // day; a single send keeps the whole moment.
    if (due.isValid()) {
        m.readState = daily ? TimedDaily : TimedOnce;
        m.priority = Urgent;
        m.timing = daily ? DbTime::timeOfDay(due.time()) : DbTime::toText(due);
    }
    save.expectedSort = m_folder;
    save.moveToQueue = sendType == SendType::SendNow;
    save.userId = userId;
    save.userName = userName;

    const DraftTable::Saved saved = m_saver ? m_saver(save, m_recipients.rows(), m_recipients.removedIds())
                                            : m_table.save(save, m_recipients.rows(), m_recipients.removedIds());
    if (saved.id < 0) {
        result.error = saved.error;
        return result;
    }
    // rowIds.value(i) gives 0 for a missing id, so a short id list leaves those rows looking new.
    if (m_id == 0) {
        // A new message's recipients were all stored as waiting.
        QList<RecipientList::Row> rows = m_recipients.rows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            rows[i].state = RecipientList::Waiting;
            rows[i].sendTime.clear();
            rows[i].id = saved.rowIds.value(i);
            rows[i].changed = false;
        }
        m_recipients.reset(rows);
    } else {
        m_recipients.markStored(saved.rowIds);
    }
    m_id = saved.id;
    // The draft now follows the folder the message was written to, so the next save expects that
    // folder.
    m_folder = sendType == SendType::SendNow ? Queue : m.sort;
    kind = m.readState;
    priority = m.priority;
    timing = m.timing;
    DataUpdate = false;
    result.ok = true;
    return result;
}
