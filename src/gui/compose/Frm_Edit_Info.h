#pragma once

#include "core/compose/EditorDraft.h"

#include <QDialog>
#include <QVector>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class RecipientPane;
struct ShellContext;

// "新建短信": the message editor. The operator writes an ordinary text or a WAP push, collects
// the recipients (typed, imported, or added by other windows through recipients()), and keeps the
// message pending, sends it now or schedules it. A stored message of the pending or sent folder is
// opened for changing and the folder it came from can be browsed. The logic lives in EditorDraft;
// this window shows it and asks the operator.
class Frm_Edit_Info final : public QDialog
{
    Q_OBJECT
public:
    // From this many recipient rows on, a save runs away from the window's thread.
    static constexpr int BackgroundSaveRows = 2000;

    explicit Frm_Edit_Info(ShellContext &context, QWidget *parent = nullptr);
    ~Frm_Edit_Info() override;

    EditorDraft &draft() { return m_draft; }
    RecipientList &recipients() { return m_draft.recipients(); }

    // Filling the editor before it is shown.
    void newMessage();
    // A stored message; `browse` are the IDs of its folder in the main list's order, for
    // "上一封" and "下一封".
    bool openMessage(qint64 id, const QVector<qint64> &browse = {});
    // One new message to the senders of the given received messages.
    void startReply(const QList<qint64> &receivedIds);
    // A new message with the text of a stored one and no recipients.
    void startForward(qint64 id);

    // The recipients' half of the window: the number box, the list and what they do.
    RecipientPane *recipientPane() const { return m_recipients; }

    // The commands, as the buttons run them.
    // "常用短语": the phrase library, inserting a phrase at the caret of the text.
    void commonPhrases();
    void saveClicked();
    void sendNowClicked();
    void timingClicked();
    // The schedule dialog's confirmation: save pending with the due moment.
    bool saveScheduled(const QDateTime &due, bool daily);
    void upClicked();
    void downClicked();
    void deleteClicked();
    void backCountClicked();
    void reject() override;

    QString counterText() const;
    // Long texts go as one concatenated message (the system setting), which changes how many they count as.
    bool longAsOne() const;
    QString recipientsText() const;

signals:
    // A message was saved, sent or deleted: the main window refreshes its folder and counts.
    void messagesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    // Reads a stored message's recipients; a long list away from the window's thread under the
    // progress window. Nothing when cancelled or unreadable.
    std::optional<QList<RecipientList::Row>> loadRecipients(qint64 id);
    // Writes the prepared save; a long list away from the window's thread.
    DraftTable::Saved saveRows(
        const DraftTable::Save &save, const QList<RecipientList::Row> &rows, const QList<qint64> &removed);
    QToolButton *toolButton(const QString &name, const QString &text, const QString &tip = QString());
    void showDraft();
    void setWap(bool wap);
    void contentEdited();
    void updateCounter();
    void updateRecipients();
    void updateBrowseButtons();
    void setPriority(int priority);
    void setValidity(int validity);
    void insertMark(const QString &mark);
    // Copies the boxes into the draft; false (with the notice shown) when the WAP address had to
    // be cut and the save must stop.
    bool takeContent();
    bool checkWaiting();
    bool save(EditorDraft::SendType type, const QDateTime &due = QDateTime(), bool daily = false);
    bool saveForClose();
    bool moveTo(int offset);

    ShellContext &m_context;
    EditorDraft m_draft;
    QVector<qint64> m_browse;
    bool m_loading = false;

    QToolButton *m_new;
    QToolButton *m_saveButton;
    QToolButton *m_sendNow;
    QToolButton *m_timing;
    QToolButton *m_up;
    QToolButton *m_down;
    QToolButton *m_delete;
    QToolButton *m_backCount;
    QToolButton *m_priorityButton;
    QToolButton *m_validityButton;
    QToolButton *m_flash;
    QToolButton *m_ordinary;
    QToolButton *m_wapButton;
    QLabel *m_urlLabel;
    QLineEdit *m_url;
    QPlainTextEdit *m_text;
    RecipientPane *m_recipients;
    QStatusBar *m_bar;
    QLabel *m_counter;
    QLabel *m_total;
    QActionGroup *m_priorities;
    QActionGroup *m_validities;
};
