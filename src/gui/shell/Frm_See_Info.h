#pragma once

#include <QDialog>

class FrmMain;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
struct ShellContext;

// "查看短信": reads a received message and browses the inbox. It always shows the row selected
// in the main list and moves that selection as it browses; the message itself is followed by its
// ID, so rows that arrive or leave meanwhile do not change which message is shown.
class Frm_See_Info final : public QDialog
{
    Q_OBJECT
public:
    Frm_See_Info(ShellContext &context, FrmMain &main);

    // Shows the message of the main list's row (already selected there and shown in its preview).
    void showRow(int row);
    qint64 messageId() const { return m_id; }

    // The buttons' commands, also reached by tests.
    void browse(int step);
    void deleteMessage();
    void reply();
    void forward();
    void markState(int readState);
    void checkIdentity();

    QToolButton *button(const QString &name) const;
    QLabel *ViewFJr() const { return m_sender; }
    QLabel *ViewJSSJ() const { return m_time; }
    QPlainTextEdit *TextCkDx() const { return m_content; }
    QToolButton *SMStype() const { return m_state; }

    static inline const QString NotInContacts = QStringLiteral("通信簿中没有此联系人");

private:
    int currentRow() const;
    // Marks the shown message read when it is unread.
    void markReadIfUnread();
    void copyPreview();
    // Hides while the editor opened from here is shown, then shows again.
    void openEditorFor(bool replying);

    ShellContext &m_context;
    FrmMain &m_main;
    qint64 m_id = 0;
    QLabel *m_sender;
    QLabel *m_time;
    QPlainTextEdit *m_content;
    QToolButton *m_state;
    QMenu *m_stateMenu;
};
