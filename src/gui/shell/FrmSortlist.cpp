/*
 * Builds the name dialog and checks the typed name before closing: confirm refuses an empty
 * trimmed name with a warning, then passes the name to the caller's check, and accepts only when
 * both pass, otherwise putting the focus back in the box.
 */
#include "FrmSortlist.h"

#include "DialogButtons.h"
#include "Prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmSortlist::FrmSortlist(Prompt &prompt, QWidget *parent)
    : QDialog(parent)
    , m_prompt(prompt)
    , m_note(new QLabel(this))
    , m_name(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FrmSortlist"));
    m_note->setObjectName(QStringLiteral("Label2"));
    m_note->setStyleSheet(QStringLiteral("color: blue"));
    m_note->setWordWrap(true);
    m_name->setObjectName(QStringLiteral("UINT"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(new QLabel(QStringLiteral("请输入目录名："), this));
    layout->addWidget(m_name);
    DialogButtons buttons(this);
    buttons.ok->setText(QStringLiteral("确定"));
    buttons.cancel->setText(QStringLiteral("取消"));
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &FrmSortlist::confirm);
    // Enter in the box runs the same checks as 确定.
    connect(m_name, &QLineEdit::returnPressed, this, &FrmSortlist::confirm);
    setMinimumWidth(360);
}

void FrmSortlist::setNote(const QString &note)
{
    m_note->setText(note);
}

void FrmSortlist::setName(const QString &name)
{
    m_name->setText(name);
    // With the prefilled name all selected, typing replaces it.
    m_name->selectAll();
}

QString FrmSortlist::name() const
{
    return m_name->text().trimmed();
}

void FrmSortlist::confirm()
{
    const QString typed = name();
    // A name of only spaces trims to empty, so "   " is refused here.
    if (typed.isEmpty()) {
        m_prompt.warning(this, EmptyName);
        m_name->setFocus();
        return;
    }
    // Without a check, any non-empty name is accepted.
    if (m_check && !m_check(typed)) {
        m_name->setFocus();
        return;
    }
    accept();
}
