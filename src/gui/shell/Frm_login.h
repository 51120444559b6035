#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
struct ShellContext;

// The login window: choose an operator, type the password. A successful login fills the
// session and hides the window; cancelling or closing it ends the program (the main window
// decides that when the window returns).
class Frm_login final : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_login(ShellContext &context, QWidget *parent = nullptr);

    // Before every showing: the operator names afresh, none chosen, an empty password box.
    void prepare();

    QComboBox *User() const { return m_user; }
    QLineEdit *mima() const { return m_password; }
    QPushButton *EnterOK() const { return m_ok; }
    QPushButton *VsN_Close() const { return m_cancel; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void confirm();

    ShellContext &m_context;
    QComboBox *m_user;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
