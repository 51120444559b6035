/*
 * Declares the password dialog, giving out its three masked boxes and its confirm button by their
 * form names, while the confirm step stays private and runs only from the button.
 */
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
struct ShellContext;

// "用户密码维护": the logged-in operator changes their own password.
class Frm_MIMA final : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_MIMA(ShellContext &context, QWidget *parent = nullptr);

    QLineEdit *oldmima() const { return m_old; }
    QLineEdit *newmima() const { return m_new; }
    QLineEdit *rebliud() const { return m_confirm; }
    QPushButton *MimaOK() const { return m_ok; }

private:
    void confirm();

    ShellContext &m_context;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QPushButton *m_ok;
};
