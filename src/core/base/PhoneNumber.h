#pragma once

#include <QString>

// Telephone numbers as people write them ("+86 139 1234 5678", "0086-139-1234-5678", "(010) 6552 1234")
// turned into the digits the program stores and the modem driver takes.
class PhoneNumber final
{
public:
    // Spaces, dashes, dots and brackets go, full-width digits become ASCII ones. China's own
    // country code ("+86", "0086") is dropped, as it is from the numbers of received messages,
    // so that one person's number is stored one way; another country's "+" becomes the "00" that
    // dials abroad. Empty when the text holds anything else (a letter, a "+" inside) or no digit.
    static QString normalised(const QString &text);
    // The one form in which lists of numbers (the do-not-send list) are kept and looked up: the
    // normalised number, with the "86" of a mobile number written without its "+" dropped too; a
    // sender that is no number (a name some services send) is kept as its trimmed text with
    // full-width forms folded. Empty only for an empty text.
    static QString listKey(const QString &text);

private:
    PhoneNumber() = delete;
};
