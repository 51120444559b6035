#include "DigitsValidator.h"

QString DigitsValidator::digitsOf(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

QValidator::State DigitsValidator::validate(QString &input, int &pos) const
{
    // The caret keeps its place among the digits before it.
    const int before = int(digitsOf(input.left(pos)).size());
    input = digitsOf(input);
    pos = before;
    return Acceptable;
}
