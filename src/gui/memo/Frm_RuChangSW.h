#pragma once

#include "core/memo/Memo.h"
#include "gui/shell/ContactsHook.h"

#include <QDialog>
#include <functional>
#include <optional>

class Frm_RuChang;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TypingLimit;
struct ShellContext;

// "备忘事务": the memo editor, for a new memo or one of the memo window's rows, with moving to the
// previous and next row of that window.
class Frm_RuChangSW final : public QDialog
{
    Q_OBJECT
public:
    static inline const QString SaveQuestion = QStringLiteral("是否保存更改的数据？");
    // How a contact or a number is picked from the address book; tests put a double here.
    using Picker = std::function<std::optional<ContactsHook::ContactPick>(ContactsHook::PickFor)>;

    // `list` is the memo window it was opened from, or null (from the main window's menu).
    Frm_RuChangSW(ShellContext &context, Frm_RuChang *list, QWidget *parent = nullptr);

    // True when a field changed since loading or saving.
    bool New_Data = false;

    // Empties every field, sets both leads to code 0, unticks the notice and forgets the record.
    void TXT_Clear();
    // A new memo starting now, lasting half an hour.
    void newMemo();
    // Fills the fields from a saved memo.
    void load(const Memo &memo);
    // 1: the next row of the memo window, 2: the previous one.
    void Record_Move(int UORD);
    // "确认": checks and saves; with `close`, the editor closes after a save. False when refused.
    bool save(bool close = true);

    // The record being edited: 0 for a new memo or none.
    qint64 record() const { return m_saved ? m_saved->id : 0; }
    bool editing() const { return m_editing; }
    void setStartTime(const QDateTime &moment);
    void setEndTime(const QDateTime &moment);
    void setPicker(Picker picker) { m_picker = std::move(picker); }
    // The memo as the fields hold it.
    Memo fields() const;

    void reject() override;

private:
    void buildWindow();
    void fieldChanged();
    void durationEdited();
    void noticeToggled(bool on);
    void noticeLeadChosen();
    void numberChanged();
    void chooseTime(bool start);
    void pickContact();
    void pickNumber();
    void move(int UORD);
    void updateMoveButtons();

    ShellContext &m_context;
    Frm_RuChang *m_list;
    Picker m_picker;
    // The row as last loaded or saved, for an existing memo.
    std::optional<Memo> m_saved;
    bool m_editing = false; // a record is open (new or saved)
    bool m_loading = false;
    QComboBox *m_subject = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_linker = nullptr;
    QString m_linkerId;
    QComboBox *m_priority = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLineEdit *m_duration = nullptr;
    QCheckBox *m_remind = nullptr;
    QComboBox *m_remindLead = nullptr;
    QPlainTextEdit *m_details = nullptr;
    QCheckBox *m_notice = nullptr;
    QComboBox *m_noticeLead = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_numberButton = nullptr;
    QPlainTextEdit *m_noticeText = nullptr;
    TypingLimit *m_noticeLimit = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
};
