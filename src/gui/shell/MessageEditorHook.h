#pragma once

#include "core/compose/RecipientList.h"

#include <QList>
#include <QtGlobal>

// The message editor (Frm_Edit_Info) and the automation settings belong to the compose subsystem.
// The main window, its folder commands and the message viewer reach them only through this
// interface, which that subsystem implements and hands to the main window. Without it, the
// commands that open them report that they are not there yet.
class MessageEditorHook
{
public:
    // What the editor is opened for: a new message, a stored one (its folder decides what may be
    // changed), an answer to a received message's sender, or a stored message's text for new
    // recipients.
    enum class Mode { New, Open, Reply, Forward };
    // The settings of automatic work: the automatic reply, the birthday greetings.
    enum class Settings { AutoReply, Birthday };

    virtual ~MessageEditorHook() = default;

    // messageId is SJNote.ID; 0 with Mode::New.
    virtual void openEditor(Mode mode, qint64 messageId) = 0;

    // One answer to the senders of several received messages (each number once). An editor that
    // takes only one message answers the first.
    virtual void openReply(const QList<qint64> &messageIds)
    {
        if (!messageIds.isEmpty())
            openEditor(Mode::Reply, messageIds.first());
    }

    // A new message to these recipients (the address book and the contact tree hand them over).
    virtual void openWithRecipients(const QList<RecipientList::Row> &rows) { Q_UNUSED(rows) }

    // The common-phrase library, only for managing it; false when this editor has none.
    virtual bool openPhrases() { return false; }

    // Shows the settings dialog; false when this editor has none.
    virtual bool openSettings(Settings which)
    {
        Q_UNUSED(which)
        return false;
    }
};
