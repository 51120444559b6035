#pragma once

#include <QDialog>
#include <QStringList>

class OptOutAddDialog;
class OptOutListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct ShellContext;

// "退订名单": the numbers that asked for no more messages (or that an operator put there), newest
// first, with a search by number. An operator with the right to edit the address book adds and
// removes numbers here; everyone else only looks. Changes reach the send dispatcher at its next
// lookup, through the list's own change counter.
class Frm_OptOut final : public QDialog
{
    Q_OBJECT
public:
    enum class AddResult { Added, Invalid, AlreadyListed, Failed, NotAllowed };

    explicit Frm_OptOut(ShellContext &context, QWidget *parent = nullptr);

    // Reads the list again from the database; says why when it cannot be read.
    void reload();
    // Opens the add dialog (window-modal, returns at once); it closes itself once a number is added.
    OptOutAddDialog *openAddDialog();
    // Checks and stores a number typed by the operator; anything but Added has been said in a box.
    AddResult addNumber(const QString &text, const QString &note);
    // After a question, takes the selected numbers off the list, all of them or (on a database
    // failure) none.
    void removeSelected();

    OptOutListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QString countText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool mayEdit() const;
    bool allowed();
    QStringList selectedNumbers() const;
    void updateCount();

    ShellContext &m_context;
    OptOutListModel *m_model;
    QTableView *m_view;
    QLineEdit *m_search;
    QLabel *m_count;
    QPushButton *m_add;
    QPushButton *m_remove;
};
