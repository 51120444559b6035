/*
 * Asks for one phrase of the common-phrase library in a single text box, either empty to add or
 * filled in to edit. load() sets the caption, the prompt and the length limit, then selects the
 * text so typing replaces it. Every text change runs keepWithinLimit(), which cuts characters
 * before the caret once the text passes the limit. Enter in the box accepts the dialog instead of
 * breaking the line.
 */
#include "Frm_Short_Linfo.h"

#include "core/compose/PhraseTable.h"
#include "gui/shell/DialogButtons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

Frm_Short_Linfo::Frm_Short_Linfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_label(new QLabel(this))
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("Frm_Short_Linfo"));
    m_label->setObjectName(QStringLiteral("Label1"));
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setTabChangesFocus(true);
    m_text->installEventFilter(this);
    const DialogButtons buttons(this);
    buttons.ok->setText(QStringLiteral("确定"));
    buttons.cancel->setText(QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(m_label);
    layout->addWidget(m_text);
    layout->addLayout(buttons.row);
    resize(420, 220);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_text, &QPlainTextEdit::textChanged, this, &Frm_Short_Linfo::keepWithinLimit);
    startAdd();
}

void Frm_Short_Linfo::startAdd()
{
    load(QStringLiteral("添加短语"), QStringLiteral("请输入要添加的短语！   “注意：不得超出140个字符”"), QString());
}

void Frm_Short_Linfo::startEdit(const QString &phrase)
{
    load(QStringLiteral("编辑短语"), QStringLiteral("请编辑短语！   “注意：不得超出140个字符”"), phrase);
}

void Frm_Short_Linfo::load(const QString &caption, const QString &label, const QString &text)
{
    setWindowTitle(caption);
    m_label->setText(label);
    // A loaded phrase longer than the library's maximum raises the limit to its own length, so it
    // can be shortened but never made longer than it came in.
    m_limit = qMax(PhraseTable::MaxPhraseLength, int(text.size()));
    m_text->setPlainText(text);
    m_text->selectAll();
    m_text->setFocus();
}

QString Frm_Short_Linfo::text() const
{
    return m_text->toPlainText();
}

void Frm_Short_Linfo::keepWithinLimit()
{
    const int over = int(m_text->toPlainText().size()) - m_limit;
    // The removal below emits textChanged again; m_trimming makes that nested call return at once.
    if (over <= 0 || m_trimming)
        return;
    // Drop what was just typed or pasted beyond the limit: the characters before the caret.
    m_trimming = true;
    QTextCursor cursor = m_text->textCursor();
    // Example: the limit is 140, a paste makes 143 characters and leaves the caret at 60; over is
    // 3, so positions 57 to 60 are selected and removed, giving 140 again.
    const int end = cursor.position();
    cursor.setPosition(qMax(0, end - over));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_text->setTextCursor(cursor);
    m_trimming = false;
}

bool Frm_Short_Linfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A phrase goes into a one-line message: Enter confirms instead of breaking the line.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
