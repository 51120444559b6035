/*
 * Turns the chosen field, match and text into a ContactQuery and emits it through queryChosen, or
 * emits allRequested for the full list. A search starts from the find button, Return, a pause in
 * typing, or a click in the A–Z letter bar, which this class also builds as a separate widget in
 * its parent. For the sex field a combo box replaces the text box, and the chosen sex is copied
 * into the hidden text box.
 */
#include "ContactSearchBar.h"

#include "core/contacts/ContactTables.h"
#include "gui/shell/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// How long typing must pause before the list follows the search text.
constexpr int TypingPauseMs = 250;
} // namespace

ContactSearchBar::ContactSearchBar(Prompt &prompt, QWidget *parent)
    : QWidget(parent)
    , m_prompt(prompt)
{
    setObjectName(QStringLiteral("Frame_Find"));
    // Restarted on every edit, so only a pause of TypingPauseMs after the last keystroke fires
    // searchAsTyped.
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(TypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &ContactSearchBar::searchAsTyped);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("查找字段："), this));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("Combo_Field"));
    m_field->addItems(ContactQuery::fieldLabels());
    row->addWidget(m_field);
    row->addWidget(new QLabel(QStringLiteral("逻辑："), this));
    m_match = new QComboBox(this);
    m_match->setObjectName(QStringLiteral("Combo_Logic"));
    m_match->addItems(ContactQuery::matchLabels());
    row->addWidget(m_match);
    row->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text_Find"));
    row->addWidget(m_text, 1);
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("Combo_Sex"));
    m_sex->addItems(ContactQuery::sexLabels());
    m_sex->setVisible(false);
    row->addWidget(m_sex, 1);
    m_initials = new QCheckBox(QStringLiteral("音码查询"), this);
    m_initials->setObjectName(QStringLiteral("Check_PY"));
    m_initials->setChecked(true);
    row->addWidget(m_initials);
    auto *find = new QPushButton(QStringLiteral("查找(&S)"), this);
    find->setObjectName(QStringLiteral("Cmd_Find"));
    auto *all = new QPushButton(QStringLiteral("全部记录"), this);
    all->setObjectName(QStringLiteral("Cmd_All"));
    // Not auto-default, so Return in the text box runs only the returnPressed search and does not
    // also click a button.
    for (QPushButton *b : { find, all }) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(find, &QPushButton::clicked, this, &ContactSearchBar::search);
    connect(all, &QPushButton::clicked, this, &ContactSearchBar::allRequested);
    connect(m_text, &QLineEdit::returnPressed, this, &ContactSearchBar::search);
    // textEdited, not textChanged, so setText from fieldChanged, sexChosen or searchLetter does
    // not start the timer.
    connect(m_text, &QLineEdit::textEdited, this, [this] { m_typing->start(); });
    connect(m_field, &QComboBox::currentIndexChanged, this, &ContactSearchBar::fieldChanged);
    connect(m_initials, &QCheckBox::toggled, this, &ContactSearchBar::initialsToggled);
    connect(m_sex, &QComboBox::activated, this, &ContactSearchBar::sexChosen);
    buildLetterBar();
}

void ContactSearchBar::buildLetterBar()
{
    // A sibling in the window's layout, below the search bar, shown whether the search bar is or not.
    m_letterBar = new QWidget(parentWidget());
    m_letterBar->setObjectName(QStringLiteral("Frame_Letters"));
    auto *row = new QHBoxLayout(m_letterBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(1);
    m_letters = new QButtonGroup(this);
    m_letters->setExclusive(false); // at most one checked: "全部" and a letter may both be unchecked
    // Id 0 is the all button and ids 1 to 26 are letters, id i giving 'A' + i - 1; for example, id
    // 3 is C.
    for (int i = 0; i <= 26; ++i) {
        auto *b = new QToolButton(m_letterBar);
        b->setText(i == 0 ? QStringLiteral("全部") : QString(QChar(u'A' + i - 1)));
        b->setObjectName(i == 0 ? QStringLiteral("Letter_All") : QStringLiteral("Letter_") + b->text());
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_letters->addButton(b, i);
        row->addWidget(b);
    }
    connect(m_letters, &QButtonGroup::idClicked, this, &ContactSearchBar::searchLetter);
}

void ContactSearchBar::fieldChanged(int index)
{
    // The combo index is used directly as a Field, so the order of fieldLabels must match the
    // enum.
    const auto field = ContactQuery::Field(index);
    m_text->clear();
    m_initials->setEnabled(ContactQuery::initialsSelectable(field));
    const bool sex = field == ContactQuery::Field::Sex;
    m_text->setVisible(!sex);
    m_sex->setVisible(sex);
    if (sex) {
        // Switching to sex preselects the Male entry, which needs the sex combo's indexes to match
        // the ContactTables codes.
        m_sex->setCurrentIndex(ContactTables::Male);
        m_text->setText(m_sex->currentText());
    }
}

void ContactSearchBar::initialsToggled(bool on)
{
    // Turning initials on forces the Begins match; turning it off leaves the match as it is.
    if (on)
        m_match->setCurrentIndex(int(ContactQuery::Match::Begins));
}

void ContactSearchBar::sexChosen(int index)
{
    m_text->setText(m_sex->itemText(index));
}

void ContactSearchBar::stopTyping()
{
    m_typing->stop();
}

void ContactSearchBar::search()
{
    m_typing->stop();
    const auto field = ContactQuery::Field(m_field->currentIndex());
    if (field == ContactQuery::Field::Sex) {
        // A sex search ignores the text box and needs no text.
        emit queryChosen(ContactQuery::bySex(m_sex->currentIndex()));
        return;
    }
    const QString text = m_text->text().trimmed();
    if (text.isEmpty()) {
        m_prompt.information(window(), QStringLiteral("查找内容不可为空!请补充"));
        return;
    }
    // The initials flag counts only when the field allows it, since the box can be checked but
    // disabled.
    emit queryChosen(ContactQuery::search(
        field, ContactQuery::Match(m_match->currentIndex()), text, m_initials->isChecked() && m_initials->isEnabled()));
}

void ContactSearchBar::searchAsTyped()
{
    // While typing, an empty box is no mistake worth a message.
    if (m_field->currentIndex() != int(ContactQuery::Field::Sex) && m_text->text().trimmed().isEmpty())
        return;
    search();
}

void ContactSearchBar::searchLetter(int letter)
{
    // Unchecks every other button and checks the clicked one, so clicking a checked button keeps
    // it checked instead of toggling it off.
    for (QAbstractButton *b : m_letters->buttons())
        b->setChecked(m_letters->id(b) == letter);
    // Letter 0 also stops a pending typed search, so that search cannot replace the full list that
    // follows.
    if (letter <= 0) {
        stopTyping();
        emit allRequested();
        return;
    }
    // The field is set first because fieldChanged clears the text box; the letter is written after
    // it, so button 3 searches names beginning with "C" by initials.
    m_field->setCurrentIndex(int(ContactQuery::Field::Name));
    m_initials->setChecked(true);
    m_match->setCurrentIndex(int(ContactQuery::Match::Begins));
    m_text->setText(QString(QChar(u'A' + letter - 1)));
    search();
}
