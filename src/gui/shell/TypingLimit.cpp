#include "TypingLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

TypingLimit::TypingLimit(int limit, QLineEdit *edit)
    : QValidator(edit)
    , m_limit(limit)
    , m_allowed(limit)
    , m_line(edit)
{
    // setText() is not validated, so a loaded text is shown whole; typing is.
    edit->setValidator(this);
}

TypingLimit::TypingLimit(int limit, QPlainTextEdit *edit)
    : QValidator(edit)
    , m_limit(limit)
    , m_allowed(limit)
    , m_plain(edit)
{
    connect(edit, &QPlainTextEdit::textChanged, this, &TypingLimit::plainTextChanged);
}

void TypingLimit::load(const QString &text)
{
    m_allowed = std::max(m_limit, int(text.size()));
    if (m_line) {
        m_line->setText(text);
    } else {
        m_lastPlain = text;
        m_plain->setPlainText(text);
    }
}

QValidator::State TypingLimit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    return input.size() <= m_allowed ? Acceptable : Invalid;
}

void TypingLimit::plainTextChanged()
{
    const QString text = m_plain->toPlainText();
    if (text.size() <= m_allowed || text.size() <= m_lastPlain.size()) {
        m_lastPlain = text;
        return;
    }
    // Too long: the edit is undone as a whole, as a line edit refuses a keystroke or a paste.
    const int cursor = m_plain->textCursor().position() - int(text.size() - m_lastPlain.size());
    const QSignalBlocker block(m_plain);
    m_plain->setPlainText(m_lastPlain);
    QTextCursor c = m_plain->textCursor();
    c.setPosition(std::clamp(cursor, 0, int(m_lastPlain.size())));
    m_plain->setTextCursor(c);
}
