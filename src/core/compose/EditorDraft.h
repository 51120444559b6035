#pragma once

#include "DraftTable.h"
#include "MessageContent.h"
#include "RecipientList.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <functional>
#include <optional>

// The message being edited, without its window: what the editor loads (Record_Data), what it
// saves (Save_Sort) and whether anything changed since (DataUpdate). Other windows that fill the
// editor work on its recipient list.
class EditorDraft final
{
public:
    // Send_Type of Save_Sort.
    enum class SendType : int { KeepPending = 2, SendNow = 3, KeepSent = 4 };

    struct Result
    {
        bool ok = false;
        QString error; // why nothing was saved
    };

    // Writes a prepared save; by default DraftTable on the editor's connection. A window may run
    // it elsewhere (a large list on another thread with a connection of its own); it must not
    // touch the draft while doing so.
    using Saver = std::function<DraftTable::Saved(
        const DraftTable::Save &save, const QList<RecipientList::Row> &rows, const QList<qint64> &removed)>;

    // Reads a stored message's recipients; by default DraftTable on the editor's connection. A
    // window may read a long list elsewhere; nothing when it could not be read or was cancelled.
    using Loader = std::function<std::optional<QList<RecipientList::Row>>(qint64 messageId)>;

    explicit EditorDraft(QSqlDatabase db);

    void setSaver(Saver saver) { m_saver = std::move(saver); }
    void setLoader(Loader loader) { m_loader = std::move(loader); }

    // A new ordinary message: kind 4, priority 1, validity 15, no flash, no recipients.
    void newMessage();
    // Loads a stored message and its recipients; false (and the draft as it was) when there is
    // none or its recipients could not be read.
    bool Record_Data(qint64 id);

    // Saves the message. `timing` is the due moment when scheduling (invalid otherwise; `daily`
    // keeps only its time of day). On failure nothing is written and the editor keeps its
    // changes.
    Result Save_Sort(SendType sendType, const QDateTime &timing, bool daily, qint64 userId, const QString &userName);

    // Recipients without a name get the address book's (as when a number is typed), then:
    // how many waiting recipients are still without one, whose "#N#" will be left out.
    int fillNames();

    qint64 id() const { return m_id; }
    bool isNew() const { return m_id == 0; }
    int folder() const { return m_folder; }
    bool sentFolderEdit() const { return m_folder == MessageCodes::Sent; }
    // Messages of the inbox and the queue are shown, not changed.
    bool editable() const { return isNew() || m_folder == MessageCodes::Pending || m_folder == MessageCodes::Sent; }

    RecipientList &recipients() { return m_recipients; }
    const RecipientList &recipients() const { return m_recipients; }

    MessageContent content;
    int kind = MessageCodes::Ordinary; // Info_Read_State
    int priority = MessageCodes::Normal;
    int validity = MessageCodes::MaxValidity;
    bool flash = false;
    QString timing; // Timming_Send as loaded
    bool DataUpdate = false;

private:
    DraftTable m_table;
    Saver m_saver;
    Loader m_loader;
    RecipientList m_recipients;
    qint64 m_id = 0;
    int m_folder = 0;
};
