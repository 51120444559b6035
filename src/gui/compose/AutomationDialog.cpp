/*
 * Builds the shared dialog for the automatic texts (automatic reply and birthday greeting). It
 * reads the stored choice through AutomationSettings and fills a header, an explanation, the text
 * box and an on/off switch, then fixes the window size. The kind decides which extra widgets
 * exist: the birthday kind adds the advance-days list and the automatic reply kind adds the
 * unsubscribe rows; a null pointer marks each widget the other kind lacks. limitText trims the
 * text as it changes. confirm gathers the widgets back into a choice, checks the unsubscribe words
 * first, and saves through one of two AutomationSettings::save overloads, closing the dialog only
 * when the save succeeds.
 */
#include "AutomationDialog.h"

#include "core/base/SystemSettings.h"
#include "core/base/UnsubscribeWords.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

AutomationDialog::AutomationDialog(
    ShellContext &context, AutomationSettings::Kind kind, const Texts &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_kind(kind)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    // A temporary AutomationSettings over the shell's settings and database supplies what the
    // widgets below start with.
    const AutomationSettings::Choice current = AutomationSettings(m_context.settings, m_context.db).current(kind);

    auto *header = new QLabel(texts.caption, this);
    QFont bold = header->font();
    bold.setBold(true);
    // For example, a 9-point default font becomes an 11.7-point header.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    header->setFont(bold);
    // Two ideographic spaces indent the first line of the explanation, as a Chinese paragraph is
    // set.
    auto *explanation = new QLabel(QStringLiteral("\u3000\u3000") + texts.explanation, this);
    explanation->setWordWrap(true);

    auto *form = new QFormLayout;
    if (kind == AutomationSettings::Kind::BirthdayGreeting) {
        m_advance = new QComboBox(this);
        m_advance->setObjectName(QStringLiteral("Combo1"));
        // Items are added in day order from 0, so a list index equals its number of days; confirm
        // reads the days back the same way.
        for (int days = 0; days <= Scheduler::MaxAdvanceDays; ++days)
            m_advance->addItem(QStringLiteral(" %1 天").arg(days));
        // A stored advance of 3 selects index 3, the " 3 天" item.
        m_advance->setCurrentIndex(current.advanceDays);
        form->addRow(QStringLiteral("提前时间："), m_advance);
    }
    m_text = new QPlainTextEdit(current.text, this);
    m_text->setObjectName(QStringLiteral("Sms_MSG"));
    // Four text lines plus 12 pixels for the frame. With a line spacing of 17 the box is 80 pixels
    // high.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(texts.textLabel, m_text);
    if (kind == AutomationSettings::Kind::AutoReply)
        addOptOutRows(form, AutomationSettings(m_context.settings, m_context.db).currentOptOut());
    m_check = new QCheckBox(texts.checkCaption, this);
    m_check->setObjectName(QStringLiteral("Check1"));
    m_check->setChecked(current.on);

    // The check box goes in at index 0, so it sits at the left of the same row as the dialog's
    // buttons.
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
    // The unsubscribe rows' long labels take half the width; the text boxes keep room beside them.
    setFixedSize(sizeHint().expandedTo(QSize(m_optOutWords ? 520 : 420, 0)));

    // Connected only after the stored text is in the box, so filling the box here does not run
    // limitText.
    connect(m_text, &QPlainTextEdit::textChanged, this, &AutomationDialog::limitText);
    connect(buttons.ok, &QPushButton::clicked, this, &AutomationDialog::confirm);
}

void AutomationDialog::addOptOutRows(QFormLayout *form, const AutomationSettings::OptOutChoice &current)
{
    auto line = [this](const QString &name, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        // QLineEdit::setMaxLength cuts typed and pasted input itself, so these fields need no
        // handler like limitText.
        edit->setMaxLength(AutomationSettings::MaxTextLength);
        return edit;
    };
    m_optOutWords = line(QStringLiteral("Txt_OptOutWords"), current.words);
    m_optOutWords->setToolTip(QStringLiteral(
        "对方回复的整条短信是其中之一时，号码列入退订名单（以逗号分隔；单个汉字和“你好”等常用语不能使用）"));
    form->addRow(QStringLiteral("退订关键词："), m_optOutWords);
    m_optOutReply = line(QStringLiteral("Txt_OptOutReply"), current.confirmation);
    form->addRow(QStringLiteral("退订回复："), m_optOutReply);
    m_replyCap = new QSpinBox(this);
    m_replyCap->setObjectName(QStringLiteral("Spin_ReplyCap"));
    // QSpinBox clamps the stored cap into 1..MaxReplyCap when setValue runs.
    m_replyCap->setRange(1, SystemSettings::MaxReplyCap);
    m_replyCap->setValue(current.hourlyCap);
    m_replyCap->setSuffix(QStringLiteral(" 条"));
    // Keeps the spin box from stretching across the whole field column of the form.
    m_replyCap->setMaximumWidth(m_replyCap->sizeHint().width() + 20);
    form->addRow(QStringLiteral("每号码每小时最多自动回复："), m_replyCap);
    m_sign = new QCheckBox(QStringLiteral("群发短信末尾附加："), this);
    m_sign->setObjectName(QStringLiteral("Check_OptOutSign"));
    m_sign->setChecked(current.sign);
    m_signText = line(QStringLiteral("Txt_OptOutSign"), current.signText);
    // The check box stands as the row's label, so the switch and the text it appends share one
    // row.
    form->addRow(m_sign, m_signText);
}

void AutomationDialog::limitText()
{
    const QString text = m_text->toPlainText();
    // Text at or under the limit is left alone, so ordinary typing does not reset the cursor.
    if (text.size() <= AutomationSettings::MaxTextLength)
        return;
    // Typing past the limit (or pasting a longer text) keeps its first 70 characters.
    const QSignalBlocker block(m_text);
    // The blocker stops this setPlainText from emitting textChanged again and calling limitText a
    // second time.
    m_text->setPlainText(text.left(AutomationSettings::MaxTextLength));
    // setPlainText leaves the cursor at the start, so it is moved back to the end, where typing
    // went on.
    m_text->moveCursor(QTextCursor::End);
}

void AutomationDialog::confirm()
{
    AutomationSettings::Choice choice;
    choice.on = m_check->isChecked();
    choice.text = m_text->toPlainText();
    // The combo box exists only in the birthday dialog; every other kind stores 0 days.
    choice.advanceDays = m_advance ? m_advance->currentIndex() : 0;
    // With no operator session the save is recorded under operator 0.
    const qint64 operatorId = m_context.session ? m_context.session->User_ID : 0;
    QString error;
    AutomationSettings settings(m_context.settings, m_context.db);
    bool saved = false;
    if (m_optOutWords) {
        // A refused word is named and the field is left for the operator to mend.
        if (const QString problem = UnsubscribeWords::problem(m_optOutWords->text()); !problem.isEmpty()) {
            // The check runs before any save, so refused words leave both the stored settings and
            // the dialog unchanged.
            m_context.prompt->warning(this, problem);
            m_optOutWords->setFocus();
            return;
        }
        // The order of these fields follows AutomationSettings::OptOutChoice: words, reply, hourly
        // cap, sign switch, sign text.
        const AutomationSettings::OptOutChoice optOut { m_optOutWords->text(), m_optOutReply->text(),
            m_replyCap->value(), m_sign->isChecked(), m_signText->text() };
        // This overload takes no kind, and only the automatic reply dialog reaches it, because
        // only that dialog creates m_optOutWords.
        saved = settings.save(choice, optOut, operatorId, &error);
    } else {
        saved = settings.save(m_kind, choice, operatorId, &error);
    }
    // On failure the error that save filled in is shown and the dialog stays open with what the
    // operator entered.
    if (!saved) {
        m_context.prompt->error(this, QStringLiteral("无法保存设置：%1").arg(error));
        return;
    }
    accept();
}
