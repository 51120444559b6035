#pragma once

#include <QString>

// Turns a number as written in an address book into the digits to dial: separators and labels
// dropped, and an extension written after the number ("转801", "ext. 12", "#801") left out,
// since a telephone service would dial it straight after the number.
class DialNumber final
{
public:
    static QString dialString(const QString &written);

private:
    DialNumber() = delete;
};
