#pragma once

#include "gui/shell/MessageEditorHook.h"

#include <QList>
#include <QObject>

class QWidget;
struct ShellContext;

// The editor as the main window reaches it: each request opens Frm_Edit_Info modally, filled for
// a new message, a stored one (browsing its folder), a reply or a forward.
class MessageEditor final : public QObject, public MessageEditorHook
{
    Q_OBJECT
public:
    // `parent` is the window the editor is shown over (the main window).
    MessageEditor(ShellContext &context, QWidget *parent);

    void openEditor(Mode mode, qint64 messageId) override;
    // One reply to the senders of several received messages.
    void openReply(const QList<qint64> &receivedIds) override;
    void openWithRecipients(const QList<RecipientList::Row> &rows) override;
    bool openSettings(Settings which) override;
    bool openPhrases() override;

signals:
    // A message was saved, sent or deleted in the editor: the main list and counts are stale.
    void messagesChanged();

private:
    ShellContext &m_context;
    QWidget *m_parent;
};
