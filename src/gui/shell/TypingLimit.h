#pragma once

#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

// Limits how long the operator can make a field's text by typing or pasting, without ever cutting
// a text that was loaded: QLineEdit::setMaxLength would cut a longer imported value, and the next
// save would then store it cut. A loaded text raises the limit to its own length; typing can only
// shorten it from there.
class TypingLimit final : public QValidator
{
    Q_OBJECT
public:
    TypingLimit(int limit, QLineEdit *edit);
    TypingLimit(int limit, QPlainTextEdit *edit);

    // Shows a loaded text whole.
    void load(const QString &text);

    int limit() const { return m_limit; }
    State validate(QString &input, int &pos) const override;

private:
    void plainTextChanged();

    int m_limit;
    int m_allowed;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QString m_lastPlain; // the plain text edit's last text within the allowance
};
