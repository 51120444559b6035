/*
 * Builds the password dialog with three masked boxes and leaves the whole change to
 * OperatorTable::changePassword, which judges the old password, whether the two new entries match,
 * and the save. confirm turns each of its four outcomes into a message. Only Changed closes the
 * dialog, so after an error the typed text stays for another try.
 */
#include "Frm_MIMA.h"

#include "Prompt.h"
#include "ShellContext.h"
#include "core/shell/OperatorTable.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *maskedBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    // The style sheet takes the mask character as a code point; 42 is the ASCII asterisk.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    box->setMinimumWidth(200);
    return box;
}
} // namespace

Frm_MIMA::Frm_MIMA(ShellContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_old(maskedBox(this, QStringLiteral("oldmima")))
    , m_new(maskedBox(this, QStringLiteral("newmima")))
    , m_confirm(maskedBox(this, QStringLiteral("rebliud")))
    , m_ok(new QPushButton(QStringLiteral("确认"), this))
{
    setObjectName(QStringLiteral("Frm_MIMA"));
    setWindowTitle(QStringLiteral("用户密码维护"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("VsN_Close"));
    m_ok->setObjectName(QStringLiteral("MimaOK"));
    m_ok->setDefault(true);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("输入旧密码："), m_old);
    form->addRow(QStringLiteral("输入新密码："), m_new);
    form->addRow(QStringLiteral("确认新密码："), m_confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(form);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Fixing the size at the laid-out hint keeps the dialog from being resized.
    setFixedSize(sizeHint());

    connect(m_ok, &QPushButton::clicked, this, &Frm_MIMA::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the confirmation box presses the default button "确认".
}

void Frm_MIMA::confirm()
{
    OperatorTable table(m_context.db);
    // The texts go in exactly as typed, untrimmed, so leading or trailing spaces are part of each
    // password.
    switch (table.changePassword(m_context.session->User_ID, m_old->text(), m_new->text(), m_confirm->text())) {
    case OperatorTable::PasswordChange::WrongOld:
        m_context.prompt->error(this, QStringLiteral("旧密码有误！"));
        return;
    case OperatorTable::PasswordChange::Mismatch:
        m_context.prompt->error(this, QStringLiteral("密码输入不一致！"));
        return;
    case OperatorTable::PasswordChange::Failed:
        // lastError comes from the same table object that reported Failed, so it explains this
        // attempt.
        m_context.prompt->error(this, QStringLiteral("密码没有保存：%1").arg(table.lastError()));
        return;
    case OperatorTable::PasswordChange::Changed:
        m_context.prompt->information(this, QStringLiteral("密码修改成功！"));
        accept();
        return;
    }
}
