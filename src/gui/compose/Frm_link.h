#pragma once

#include "core/compose/RecipientList.h"

#include <QDialog>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct ShellContext;

// "添加收件人" / "修改收件人": one recipient at a time, typed with its state and personal text,
// straight into the editor's recipient list. The dialog stays open after each recipient; stepping
// to the previous or next row follows the order the editor's list shows.
class Frm_link final : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Change };

    // `view` is the editor's list showing `list` (through any sort proxies): the row to change is
    // its current row, and stepping moves its selection.
    Frm_link(ShellContext &context, RecipientList &list, QAbstractItemView *view, QWidget *parent = nullptr);

    void startAdd();
    // Changes the view's current row; false when no row is current.
    bool startChange();
    Mode mode() const { return m_mode; }

    // 添加 / 确定: false when the recipient was refused (the operator has been told why).
    bool ComOK_Click();
    // 完成: the same, then the dialog closes whatever came of it.
    void ComFulfill_Click();
    void previousRecipient();
    void nextRecipient();

    // The state chosen in the drop-down as the row keeps it: "号码无效" is kept as a failed send,
    // so that it is counted and stored as one.
    RecipientList::State chosenState() const;

signals:
    // A row was added or changed: the editor's message has changed.
    void recipientsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;
    void showRow(int sourceRow);
    void step(int offset);
    void updateSteps();

    ShellContext &m_context;
    RecipientList &m_list;
    QAbstractItemView *m_view;
    Mode m_mode = Mode::Add;
    int m_row = -1; // source row being changed

    QLabel *m_header;
    QLineEdit *m_name;
    QLineEdit *m_number;
    QComboBox *m_state;
    QPlainTextEdit *m_personal;
    QPushButton *m_ok;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_fulfill;
    QPushButton *m_exit;
};
