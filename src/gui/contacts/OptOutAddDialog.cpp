/*
 * Builds the dialog that collects a number for the do-not-send list and an optional note: a form
 * of two length-limited fields above a wrapped hint and the shared button row. The OK connection
 * made here emits submitted rather than accepting the dialog.
 */
#include "OptOutAddDialog.h"

#include "gui/shell/DialogButtons.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OptOutAddDialog::OptOutAddDialog(QWidget *parent)
    : QDialog(parent)
    , m_number(new QLineEdit(this))
    , m_note(new QLineEdit(this))
{
    setObjectName(QStringLiteral("OptOutAddDialog"));
    setWindowTitle(QStringLiteral("添加退订号码"));
    m_number->setObjectName(QStringLiteral("Txt_Number"));
    m_number->setMaxLength(30);
    m_number->setPlaceholderText(QStringLiteral("例如 13912345678"));
    m_note->setObjectName(QStringLiteral("Txt_Note"));
    m_note->setMaxLength(100);
    m_note->setPlaceholderText(QStringLiteral("可不填"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("号码："), m_number);
    form->addRow(QStringLiteral("备注："), m_note);
    auto *hint = new QLabel(QStringLiteral("列入退订名单的号码不再收到本系统发出的短信。"), this);
    hint->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    DialogButtons buttons(this);
    layout->addLayout(buttons.row);
    // The number goes out exactly as typed while the note is trimmed, so any check of the number's
    // form is left to whoever receives the signal.
    connect(buttons.ok, &QPushButton::clicked, this,
        [this] { emit submitted(m_number->text(), m_note->text().trimmed()); });
    resize(340, sizeHint().height());
}
