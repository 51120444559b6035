#include "AutomationDialog.h"

#include "core/devices/Scheduler.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AutomationDialog::AutomationDialog(
    ShellContext &context, AutomationSettings::Kind kind, const Texts &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_kind(kind)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    const AutomationSettings::Choice current = AutomationSettings(m_context.settings, m_context.db).current(kind);

    auto *header = new QLabel(texts.caption, this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    header->setFont(bold);
    auto *explanation = new QLabel(QStringLiteral("\u3000\u3000") + texts.explanation, this);
    explanation->setWordWrap(true);

    auto *form = new QFormLayout;
    if (kind == AutomationSettings::Kind::BirthdayGreeting) {
        m_advance = new QComboBox(this);
        m_advance->setObjectName(QStringLiteral("Combo1"));
        for (int days = 0; days <= Scheduler::MaxAdvanceDays; ++days)
            m_advance->addItem(QStringLiteral(" %1 天").arg(days));
        m_advance->setCurrentIndex(current.advanceDays);
        form->addRow(QStringLiteral("提前时间："), m_advance);
    }
    m_text = new QPlainTextEdit(current.text, this);
    m_text->setObjectName(QStringLiteral("Sms_MSG"));
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(texts.textLabel, m_text);
    m_check = new QCheckBox(texts.checkCaption, this);
    m_check->setObjectName(QStringLiteral("Check1"));
    m_check->setChecked(current.on);

    const DialogButtons buttons(this);
    buttons.row->insertWidget(0, m_check);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(header);
    layout->addWidget(explanation);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons.row);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    connect(m_text, &QPlainTextEdit::textChanged, this, &AutomationDialog::limitText);
    connect(buttons.ok, &QPushButton::clicked, this, &AutomationDialog::confirm);
}

void AutomationDialog::limitText()
{
    const QString text = m_text->toPlainText();
    if (text.size() <= AutomationSettings::MaxTextLength)
        return;
    // Typing past the limit (or pasting a longer text) keeps its first 70 characters.
    const QSignalBlocker block(m_text);
    m_text->setPlainText(text.left(AutomationSettings::MaxTextLength));
    m_text->moveCursor(QTextCursor::End);
}

void AutomationDialog::confirm()
{
    AutomationSettings::Choice choice;
    choice.on = m_check->isChecked();
    choice.text = m_text->toPlainText();
    choice.advanceDays = m_advance ? m_advance->currentIndex() : 0;
    const qint64 operatorId = m_context.session ? m_context.session->User_ID : 0;
    QString error;
    if (!AutomationSettings(m_context.settings, m_context.db).save(m_kind, choice, operatorId, &error)) {
        m_context.prompt->error(this, QStringLiteral("无法保存设置：%1").arg(error));
        return;
    }
    accept();
}
