/*
 * Builds the filter window with one digits-only field per condition, up to
 * NumberFilter::MaxConditions, and on 过滤 passes all field texts to NumberFilter, which names the
 * rows of the recipient list to remove. The numbers are collected in the same order as the list's
 * rows, and the rows returned are removed in one call before the window closes.
 */
#include "frmFilter.h"

#include "core/compose/RecipientList.h"
#include "core/numbers/NumberFilter.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/DigitsValidator.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmFilter::frmFilter(ShellContext &context, RecipientList &recipients, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_recipients(recipients)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("筛选号码"));
    setModal(true);
    auto *note = new QLabel(QStringLiteral("　　将收件人号码尾部满足以下条件之一的收件人号码过滤（删除）掉。"), this);
    note->setWordWrap(true);
    auto *form = new QFormLayout;
    for (int i = 1; i <= NumberFilter::MaxConditions; ++i) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("TXT_Condition%1").arg(i));
        field->setMaxLength(NumberFilter::MaxLength);
        field->setValidator(new DigitsValidator(field));
        // Each condition's events pass through eventFilter, which selects the whole text on focus.
        field->installEventFilter(this);
        form->addRow(QStringLiteral("条件%1：").arg(i), field);
        m_conditions.append(field);
    }
    // The first condition starts as "44", so a filter run without edits removes the numbers ending
    // in 44.
    m_conditions.first()->setText(QStringLiteral("44"));
    const DialogButtons buttons(this);
    buttons.ok->setText(QStringLiteral("过滤"));
    buttons.ok->setObjectName(QStringLiteral("ComFilter"));
    buttons.cancel->setText(QStringLiteral("取消"));
    buttons.cancel->setObjectName(QStringLiteral("ComCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    setFixedWidth(360);
    connect(buttons.ok, &QPushButton::clicked, this, &frmFilter::apply);
}

bool frmFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A click into a condition selects it whole, so that typing replaces it.
    if (event->type() == QEvent::FocusIn)
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frmFilter::apply()
{
    QStringList texts;
    for (const QLineEdit *field : std::as_const(m_conditions))
        texts.append(field->text());
    // Every field is passed, empty ones included; what an empty condition means is left to
    // NumberFilter.
    const NumberFilter filter(texts);
    QStringList numbers;
    numbers.reserve(m_recipients.count());
    for (const RecipientList::Row &row : m_recipients.rows())
        numbers.append(row.number);
    m_recipients.remove(filter.rowsToRemove(numbers));
    // accept hides the window before the message is shown, so the completion notice sits over the
    // parent widget rather than over the closed filter window.
    accept();
    m_context.prompt->information(parentWidget(), QStringLiteral("筛选过滤已完成！"));
}
