#pragma once

#include <QValidator>

// A phone number box: only the digits 0-9 stay. Whatever reaches the box, typed or pasted, passes
// the same rule, so a number pasted as "139-1234 5678" becomes "13912345678" instead of either
// slipping its separators through or being refused as a whole.
class DigitsValidator final : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;

    // The digits of a text, in order.
    static QString digitsOf(const QString &text);
};
