/*
 * Opens the editor, Frm_Edit_Info, and its settings and phrase windows modally over the parent
 * window. Each call builds a fresh dialog on the stack and runs it with exec. Every editor's
 * messagesChanged is forwarded through this object's own signal, so that connection is made before
 * exec.
 */
#include "MessageEditor.h"

#include "Frm_Birthday.h"
#include "Frm_Com_Use.h"
#include "Frm_Edit_Info.h"
#include "Frm_RestoreSMS.h"
#include "core/compose/DraftTable.h"
#include "core/shell/OperatorSession.h"
#include "core/store/FolderQuery.h"
#include "gui/shell/ShellContext.h"

MessageEditor::MessageEditor(ShellContext &context, QWidget *parent)
    : QObject(parent)
    , m_context(context)
    , m_parent(parent)
{
}

void MessageEditor::openEditor(Mode mode, qint64 messageId)
{
    Frm_Edit_Info editor(m_context, m_parent);
    connect(&editor, &Frm_Edit_Info::messagesChanged, this, &MessageEditor::messagesChanged);
    switch (mode) {
    case Mode::New:
        editor.newMessage();
        break;
    case Mode::Open: {
        // A stored message that no longer exists opens nothing; the editor is dropped without
        // being shown.
        const std::optional<DraftTable::Message> m = DraftTable(m_context.db).message(messageId);
        if (!m)
            return;
        // A deleted message is browsed among the Deleted folder's ids; otherwise its own sort
        // value is taken as the folder. Stepping follows that folder under the operator's list
        // filter, or an empty filter when there is no session.
        const int folder = m->deleted ? int(FolderQuery::Deleted) : m->sort;
        const ListFilter filter = m_context.session ? m_context.session->listFilter() : ListFilter();
        // When openMessage refuses the message, the dialog is never shown.
        if (!editor.openMessage(messageId, FolderQuery(m_context.db).ids(folder, filter)))
            return;
        break;
    }
    case Mode::Reply:
        editor.startReply({ messageId });
        break;
    case Mode::Forward:
        editor.startForward(messageId);
        break;
    }
    editor.exec();
}

void MessageEditor::openReply(const QList<qint64> &receivedIds)
{
    Frm_Edit_Info editor(m_context, m_parent);
    connect(&editor, &Frm_Edit_Info::messagesChanged, this, &MessageEditor::messagesChanged);
    editor.startReply(receivedIds);
    editor.exec();
}

void MessageEditor::openWithRecipients(const QList<RecipientList::Row> &rows)
{
    Frm_Edit_Info editor(m_context, m_parent);
    connect(&editor, &Frm_Edit_Info::messagesChanged, this, &MessageEditor::messagesChanged);
    editor.newMessage();
    editor.recipients().append(rows);
    // Rows appended straight into the list bypass the editor's own adding, so the draft is marked
    // changed here by hand.
    editor.draft().DataUpdate = true;
    editor.exec();
}

bool MessageEditor::openSettings(Settings which)
{
    switch (which) {
    case Settings::AutoReply:
        Frm_RestoreSMS(m_context, m_parent).exec();
        return true;
    case Settings::Birthday:
        Frm_Birthday(m_context, m_parent).exec();
        return true;
    }
    // Reached only for a Settings value outside the two cases; false tells the caller nothing was
    // opened.
    return false;
}

bool MessageEditor::openPhrases()
{
    Frm_Com_Use(m_context, nullptr, m_parent).exec();
    return true;
}
