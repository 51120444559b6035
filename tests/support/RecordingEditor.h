#pragma once

#include "gui/shell/MessageEditorHook.h"

#include <QList>

// The message editor double of the address book's tests: remembers the recipients each
// openWithRecipients() handed over, and opens nothing.
class RecordingEditor final : public MessageEditorHook
{
public:
    QList<QList<RecipientList::Row>> opened;
    void openEditor(Mode, qint64) override { }
    void openWithRecipients(const QList<RecipientList::Row> &rows) override { opened << rows; }
};
