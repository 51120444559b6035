/*
 * Modal editor for a single memo, opened from Frm_RuChang. Callers must call newMemo() or load()
 * before exec(); both start from TXT_Clear(), which blanks every field and forgets the saved memo.
 * Edits set New_Data through fieldChanged, except while m_loading is true, so filling fields from
 * code never counts as a change. The start, end and duration fields derive from one another
 * through MemoRules, and so does the notice text. save() validates with MemoRules::check, then
 * inserts or updates through MemoTable and reports to the list window. The move buttons step
 * through the list's rows, offering to save first.
 */
#include "Frm_RuChangSW.h"

#include "FrmTIME.h"
#include "Frm_RuChang.h"
#include "core/base/Clock.h"
#include "core/memo/MemoFormat.h"
#include "core/memo/MemoLead.h"
#include "core/memo/MemoRules.h"
#include "core/memo/MemoTable.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/TypingLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maximum length of the notice number. A number of exactly this length is drawn in blue by
// numberChanged.
constexpr int NumberLength = 11;
// Character cap handed to the TypingLimit that wraps the notice text editor.
constexpr int NoticeTextLimit = 70;

// Editable combo that starts with no choice selected, so the field opens blank rather than on the
// first suggestion.
QComboBox *editableList(QWidget *parent, const QString &name, const QStringList &choices)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->addItems(choices);
    box->setCurrentIndex(-1);
    return box;
}

QComboBox *leadList(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // Codes are added in order from 0, so each item's index equals its code. load() relies on this
    // when it sets the index straight from a stored lead code.
    for (int code = 0; code < MemoLead::CodeCount; ++code)
        box->addItem(MemoLead::text(code), code);
    return box;
}

QLineEdit *readOnlyText(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QToolButton *fieldButton(QWidget *parent, const QString &name, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("…"));
    button->setToolTip(tip);
    return button;
}

} // namespace

Frm_RuChangSW::Frm_RuChangSW(ShellContext &context, Frm_RuChang *list, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(list)
{
    setObjectName(QStringLiteral("Frm_RuChangSW"));
    setWindowTitle(QStringLiteral("备忘事务"));
    setModal(true);
    buildWindow();
    // The picker is a member callable so the pick buttons go through one path. Without a contacts
    // service it shows a message and returns no pick.
    m_picker = [this](ContactsHook::PickFor what) -> std::optional<ContactsHook::ContactPick> {
        if (!m_context.contacts) {
            m_context.prompt->information(this, QStringLiteral("该功能尚未提供"));
            return std::nullopt;
        }
        return m_context.contacts->pickContact(this, what);
    };
    TXT_Clear();
    // Right after construction no memo is saved, so both move buttons start disabled.
    updateMoveButtons();
}

void Frm_RuChangSW::buildWindow()
{
    m_subject = editableList(this, QStringLiteral("Thing_Main"),
        { QStringLiteral("确定订单"), QStringLiteral("洽谈合同"), QStringLiteral("产品演示"),
            QStringLiteral("新产品介绍"), QStringLiteral("邀请进餐"), QStringLiteral("送货跟踪"),
            QStringLiteral("出差") });
    m_type = editableList(this, QStringLiteral("Thing_Main_Sort"),
        { QStringLiteral("电话"), QStringLiteral("会面"), QStringLiteral("事务") });
    m_priority = editableList(
        this, QStringLiteral("Oder_JB"), { QStringLiteral("中级"), QStringLiteral("高级"), QStringLiteral("初级") });
    m_linker = readOnlyText(this, QStringLiteral("Linker"));
    auto *linkerButton = fieldButton(this, QStringLiteral("Linker_Pick"), QStringLiteral("选择联系人"));
    m_start = readOnlyText(this, QStringLiteral("Start_Time"));
    auto *startButton = fieldButton(this, QStringLiteral("Start_Pick"), QStringLiteral("设置开始时间"));
    m_end = readOnlyText(this, QStringLiteral("End_Time"));
    auto *endButton = fieldButton(this, QStringLiteral("End_Pick"), QStringLiteral("设置结束时间"));
    m_duration = new QLineEdit(this);
    m_duration->setObjectName(QStringLiteral("Standing_Time"));
    m_remind = new QCheckBox(QStringLiteral("提前提醒时间："), this);
    m_remind->setObjectName(QStringLiteral("Check1"));
    m_remindLead = leadList(this, QStringLiteral("Wake_Time"));
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("Thing_Matter"));
    m_notice = new QCheckBox(QStringLiteral("发送短信息通知"), this);
    m_notice->setObjectName(QStringLiteral("Snote_Inform_OR"));
    m_noticeLead = leadList(this, QStringLiteral("Inform_Time"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Inform_Number"));
    m_number->setMaxLength(NumberLength);
    m_numberButton = new QPushButton(QStringLiteral("…"), this);
    m_numberButton->setObjectName(QStringLiteral("Number_Pick"));
    m_numberButton->setToolTip(QStringLiteral("选择手机号"));
    m_noticeText = new QPlainTextEdit(this);
    m_noticeText->setObjectName(QStringLiteral("Inform_Matter"));
    m_noticeLimit = new TypingLimit(NoticeTextLimit, m_noticeText);
    m_details->setFixedHeight(90);
    m_noticeText->setFixedHeight(60);
    m_numberButton->setFixedWidth(linkerButton->sizeHint().width());
    setMinimumWidth(440);

    auto *grid = new QGridLayout;
    int row = 0;
    // A field with no button spans columns 1 and 2; with a button it takes column 1 and the button
    // takes column 2. row is captured by reference and advances after each call.
    auto addRow = [&](const QString &label, QWidget *field, QWidget *button = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(field, row, 1, 1, button ? 1 : 2);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("备忘主题："), m_subject);
    addRow(QStringLiteral("主题类型："), m_type);
    addRow(QStringLiteral("联 系 人："), m_linker, linkerButton);
    addRow(QStringLiteral("优 先 级："), m_priority);
    addRow(QStringLiteral("开始时间："), m_start, startButton);
    addRow(QStringLiteral("结束时间："), m_end, endButton);
    auto *durationRow = new QHBoxLayout;
    durationRow->addWidget(m_duration);
    durationRow->addWidget(new QLabel(MemoRules::HoursUnit, this));
    grid->addWidget(new QLabel(QStringLiteral("持续时间："), this), row, 0);
    grid->addLayout(durationRow, row++, 1, 1, 2);
    grid->addWidget(m_remind, row, 0);
    grid->addWidget(m_remindLead, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("详细内容："), this), row, 0, Qt::AlignTop);
    grid->addWidget(m_details, row++, 1, 1, 2);
    grid->addWidget(m_notice, row++, 0, 1, 3);
    addRow(QStringLiteral("提前时间："), m_noticeLead);
    addRow(QStringLiteral("通知号码："), m_number, m_numberButton);
    grid->addWidget(new QLabel(QStringLiteral("通知内容："), this), row, 0, Qt::AlignTop);
    grid->addWidget(m_noticeText, row++, 1, 1, 2);

    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("Cmd_OK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    m_previous = new QPushButton(QStringLiteral("上一事务(&U)"), this);
    m_previous->setObjectName(QStringLiteral("Cmd_Previous"));
    m_next = new QPushButton(QStringLiteral("下一事务(&P)"), this);
    m_next->setObjectName(QStringLiteral("Cmd_Next"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &Frm_RuChangSW::reject);
    // Record_Move treats 1 as forward and any other value as backward, so 2 here means previous.
    connect(m_previous, &QPushButton::clicked, this, [this] { move(2); });
    connect(m_next, &QPushButton::clicked, this, [this] { move(1); });
    connect(linkerButton, &QToolButton::clicked, this, &Frm_RuChangSW::pickContact);
    connect(m_numberButton, &QPushButton::clicked, this, &Frm_RuChangSW::pickNumber);
    connect(startButton, &QToolButton::clicked, this, [this] { chooseTime(true); });
    connect(endButton, &QToolButton::clicked, this, [this] { chooseTime(false); });
    // Bound to textEdited, which fires only on user typing. The setText calls in
    // setStartTime/setEndTime therefore do not loop back into durationEdited.
    connect(m_duration, &QLineEdit::textEdited, this, &Frm_RuChangSW::durationEdited);
    connect(m_remind, &QCheckBox::toggled, m_remindLead, &QWidget::setEnabled);
    connect(m_notice, &QCheckBox::toggled, this, &Frm_RuChangSW::noticeToggled);
    // activated fires only on a user choice. Setting the index from code in load() or TXT_Clear
    // does not rebuild the notice text.
    connect(m_noticeLead, &QComboBox::activated, this, &Frm_RuChangSW::noticeLeadChosen);
    connect(m_number, &QLineEdit::textChanged, this, &Frm_RuChangSW::numberChanged);

    // Any change of any field marks the memo as changed.
    for (QComboBox *box : { m_subject, m_type, m_priority })
        connect(box, &QComboBox::editTextChanged, this, &Frm_RuChangSW::fieldChanged);
    for (QComboBox *box : { m_remindLead, m_noticeLead })
        connect(box, &QComboBox::currentIndexChanged, this, &Frm_RuChangSW::fieldChanged);
    for (QLineEdit *edit : { m_linker, m_start, m_end, m_duration, m_number })
        connect(edit, &QLineEdit::textChanged, this, &Frm_RuChangSW::fieldChanged);
    for (QCheckBox *box : { m_remind, m_notice })
        connect(box, &QCheckBox::toggled, this, &Frm_RuChangSW::fieldChanged);
    for (QPlainTextEdit *edit : { m_details, m_noticeText })
        connect(edit, &QPlainTextEdit::textChanged, this, &Frm_RuChangSW::fieldChanged);
}

void Frm_RuChangSW::fieldChanged()
{
    // Changes made while m_loading is set are programmatic fills and are not counted as edits.
    if (!m_loading)
        New_Data = true;
}

void Frm_RuChangSW::TXT_Clear()
{
    m_loading = true;
    // Clearing the index alone would keep typed text in an editable combo, so the edit text is
    // also emptied.
    for (QComboBox *box : { m_subject, m_type, m_priority }) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QLineEdit *edit : { m_linker, m_start, m_end, m_duration })
        edit->clear();
    m_linkerId.clear();
    m_details->clear();
    m_remind->setChecked(false);
    m_remindLead->setEnabled(false);
    m_remindLead->setCurrentIndex(0);
    m_noticeLead->setCurrentIndex(0);
    m_notice->setChecked(false);
    // The number and notice text are cleared through this call, not in the loop above.
    noticeToggled(false);
    // With no saved memo, the next save() inserts a new record instead of updating.
    m_saved.reset();
    m_editing = false;
    // This resets m_loading, so newMemo() and load() must set it again before filling fields.
    m_loading = false;
}

void Frm_RuChangSW::newMemo()
{
    TXT_Clear();
    m_loading = true;
    m_editing = true;
    // The start is set to now, and the default duration then derives the end through
    // durationEdited.
    setStartTime(Clock::now());
    m_duration->setText(MemoRules::DefaultDuration);
    durationEdited();
    m_loading = false;
    // Clears any flag left from an earlier memo, so a fresh default memo is not treated as edited.
    New_Data = false;
    updateMoveButtons();
}

void Frm_RuChangSW::load(const Memo &memo)
{
    TXT_Clear();
    m_loading = true;
    m_subject->setEditText(memo.subject);
    m_type->setEditText(memo.subjectType);
    m_linker->setText(memo.linker);
    m_linkerId = memo.linkerId;
    m_priority->setEditText(memo.priority);
    m_start->setText(MemoFormat::editorTime(memo.start));
    m_end->setText(MemoFormat::editorTime(memo.end));
    m_duration->setText(memo.duration);
    m_remind->setChecked(memo.remind);
    // setEnabled is called directly because the toggled signal fires only when the check state
    // changes.
    m_remindLead->setEnabled(memo.remind);
    // A stored lead code outside the valid range falls back to the first entry.
    m_remindLead->setCurrentIndex(MemoLead::isValid(memo.remindLead) ? memo.remindLead : 0);
    m_details->setPlainText(memo.details);
    m_noticeLead->setCurrentIndex(MemoLead::isValid(memo.noticeLead) ? memo.noticeLead : 0);
    m_notice->setChecked(memo.notice);
    // Called directly for the same reason: after TXT_Clear the box is unchecked, so an unchecked
    // memo emits no toggled signal. m_loading is still set here, so no default notice text is
    // generated.
    noticeToggled(memo.notice);
    // The number and notice text are filled only after noticeToggled, because switching the notice
    // off clears both.
    m_number->setText(memo.noticeNumber);
    m_noticeLimit->load(memo.noticeText);
    // Storing the memo marks this as an existing record, so save() updates it and the move buttons
    // may be enabled.
    m_saved = memo;
    m_editing = true;
    m_loading = false;
    New_Data = false;
    updateMoveButtons();
}

Memo Frm_RuChangSW::fields() const
{
    Memo m;
    m.id = record();
    m.subject = m_subject->currentText();
    m.subjectType = m_type->currentText();
    m.linker = m_linker->text();
    m.linkerId = m_linkerId;
    m.priority = m_priority->currentText();
    m.start = MemoFormat::fromEditorTime(m_start->text());
    m.end = MemoFormat::fromEditorTime(m_end->text());
    m.duration = m_duration->text().trimmed();
    m.remind = m_remind->isChecked();
    m.remindLead = m_remindLead->currentData().toInt();
    m.details = m_details->toPlainText();
    m.notice = m_notice->isChecked();
    m.noticeLead = m_noticeLead->currentData().toInt();
    m.noticeNumber = m_number->text();
    m.noticeText = m_noticeText->toPlainText();
    // The sent mark is taken from the last saved state and is always false for a memo not yet
    // stored.
    m.noticeSent = m_saved && m_saved->noticeSent;
    return m;
}

void Frm_RuChangSW::setStartTime(const QDateTime &moment)
{
    // A snapshot of the fields before the start changes lets MemoRules tell whether the current
    // notice text was generated from the old start.
    const Memo before = fields();
    m_start->setText(MemoFormat::editorTime(moment));
    // A notice text built from the start follows it; one written by hand stays.
    if (m_notice->isChecked())
        m_noticeLimit->load(MemoRules::currentNoticeText(fields(), before));
    // The end stays where it was: the duration follows.
    const QDateTime end = MemoFormat::fromEditorTime(m_end->text());
    // The duration is recomputed only when the end field holds a parsable moment. An empty end
    // leaves the duration as it was.
    if (end.isValid())
        m_duration->setText(MemoRules::durationBetween(moment, end));
}

void Frm_RuChangSW::setEndTime(const QDateTime &moment)
{
    m_end->setText(MemoFormat::editorTime(moment));
    const QDateTime start = MemoFormat::fromEditorTime(m_start->text());
    // Mirrors setStartTime: the start is kept and the duration is derived from start to the new
    // end.
    if (start.isValid())
        m_duration->setText(MemoRules::durationBetween(start, moment));
}

void Frm_RuChangSW::durationEdited()
{
    const std::optional<QDateTime> end
        = MemoRules::endFor(MemoFormat::fromEditorTime(m_start->text()), m_duration->text());
    // The end is rewritten only when MemoRules::endFor yields a moment; otherwise the end field
    // stays unchanged.
    if (end)
        m_end->setText(MemoFormat::editorTime(*end));
}

void Frm_RuChangSW::noticeToggled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *> { m_noticeLead, m_number, m_noticeText, m_numberButton })
        w->setEnabled(on);
    // Switching the notice off also wipes the number and text, so they are not kept in a memo that
    // sends nothing.
    if (!on) {
        m_number->clear();
        m_noticeLimit->load(QString());
        return;
    }
    // Default text is generated only for a user toggle and only when no notice text has been
    // written yet.
    if (!m_loading && m_noticeText->toPlainText().trimmed().isEmpty())
        noticeLeadChosen();
}

void Frm_RuChangSW::noticeLeadChosen()
{
    if (m_notice->isChecked())
        m_noticeLimit->load(MemoRules::noticeText(m_start->text(), m_linker->text(), m_type->currentText()));
}

void Frm_RuChangSW::numberChanged()
{
    QPalette palette = m_number->palette();
    // Only a number of exactly NumberLength characters turns blue; any other length, including
    // empty, stays black.
    palette.setColor(QPalette::Text, m_number->text().size() == NumberLength ? Qt::blue : Qt::black);
    m_number->setPalette(palette);
}

void Frm_RuChangSW::chooseTime(bool start)
{
    FrmTIME dialog(this);
    // The dialog opens on the field's current moment. If the field is empty or does not parse, it
    // keeps its own preset of now.
    const QDateTime shown = MemoFormat::fromEditorTime((start ? m_start : m_end)->text());
    if (shown.isValid())
        dialog.setChosen(shown);
    // Cancelling leaves the field and the derived duration untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (start)
        setStartTime(dialog.chosen());
    else
        setEndTime(dialog.chosen());
}

void Frm_RuChangSW::pickContact()
{
    if (const std::optional<ContactsHook::ContactPick> pick = m_picker(ContactsHook::PickFor::MemoName)) {
        m_linker->setText(pick->name);
        // The contact id is stored as its decimal text in m_linkerId.
        m_linkerId = QString::number(pick->id);
    }
}

void Frm_RuChangSW::pickNumber()
{
    if (const std::optional<ContactsHook::ContactPick> pick = m_picker(ContactsHook::PickFor::MemoNumber))
        m_number->setText(pick->number.trimmed());
}

bool Frm_RuChangSW::save(bool close)
{
    const Memo memo = fields();
    // Validation sees the previously saved memo and the current clock. Any problem is shown as a
    // message and nothing is written.
    const MemoRules::Problem problem = MemoRules::check(memo, m_saved, Clock::now());
    if (problem != MemoRules::Problem::None) {
        m_context.prompt->information(this, MemoRules::text(problem));
        return false;
    }
    MemoTable table(m_context.db);
    Memo stored = memo;
    const bool added = !m_saved;
    if (added) {
        stored.id = table.insert(memo);
        // A negative id from insert means the insert failed.
        if (stored.id < 0) {
            m_context.prompt->error(this, QStringLiteral("保存失败：%1").arg(table.lastError().text()));
            return false;
        }
    } else if (!table.update(memo)) {
        m_context.prompt->error(this, QStringLiteral("保存失败：%1").arg(table.lastError().text()));
        return false;
    }
    // The row as it now stands (the sent mark may have been cleared).
    m_saved = table.find(stored.id).value_or(stored);
    New_Data = false;
    // The list window is told so it can append a new row or refresh the existing one.
    if (m_list)
        m_list->memoSaved(*m_saved, added);
    if (close)
        accept();
    return true;
}

void Frm_RuChangSW::reject()
{
    // Only an existing memo with edits prompts for a save. If the save is refused, the editor
    // stays open.
    if (m_saved && New_Data && m_context.prompt->ask(this, SaveQuestion) && !save(false))
        return; // refused: the operator corrects it or answers No next time
    // Fields are cleared before closing. This path also runs when Escape closes the dialog, since
    // QDialog routes it to reject().
    TXT_Clear();
    QDialog::reject();
}

void Frm_RuChangSW::move(int UORD)
{
    // Moving needs a list window to step through.
    if (!m_list)
        return;
    // Saving keeps the editor open, so the move follows on the saved row.
    if (New_Data && m_context.prompt->ask(this, SaveQuestion) && !save(false))
        return;
    // If the user declines to save, the move still happens and the unsaved edits are discarded by
    // the following load.
    Record_Move(UORD);
}

void Frm_RuChangSW::Record_Move(int UORD)
{
    // moveCurrent returns false at either end of the list, and the editor then keeps the current
    // memo.
    if (!m_list || !m_list->moveCurrent(UORD == 1 ? 1 : -1))
        return;
    TXT_Clear();
    // The memo is re-read from the database. If the record is gone, the fields stay cleared and
    // m_saved stays empty.
    if (const std::optional<Memo> memo = MemoTable(m_context.db).find(m_list->currentId()))
        load(*memo);
    updateMoveButtons();
}

void Frm_RuChangSW::updateMoveButtons()
{
    // Moving is offered only while the editor shows the list's current row. A new or unsaved memo
    // disables both buttons.
    const bool listed = m_list && m_saved && m_list->currentId() == m_saved->id;
    m_previous->setEnabled(listed && !m_list->currentIsFirst());
    m_next->setEnabled(listed && !m_list->currentIsLast());
}
