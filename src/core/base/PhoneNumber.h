#pragma once

#include <QString>

// Telephone numbers as people write them ("+86 139 1234 5678", "0086-139-1234-5678", "(010) 6552 1234")
// turned into the digits the program stores and the modem driver takes.
class PhoneNumber final
{
public:
    // What a number entered for sending is. Only these reach a device; anything else is recorded
    // as an invalid number and never handed to one.
    enum class Kind {
        Invalid,
        Mobile, // "1" and ten more digits
        Service, // a carrier's five-digit 10xxx, or 106… up to twenty digits
        FixedLine, // "0", an area code and seven or eight digits
    };

    struct Entry
    {
        QString number; // the stored form; empty when invalid
        Kind kind = Kind::Invalid;
        bool valid() const { return kind != Kind::Invalid; }
    };

    // The one rule for a number typed, pasted, read from a file, picked from the address book or
    // given to a tool. Digits (also full-width ones), one leading "+", spaces, dashes and brackets
    // are allowed; any other character makes the whole entry invalid, so that "abc123" is never
    // taken as 123. China's country code ("+86", "0086", "86") is dropped, and the trunk "0" a
    // fixed-line number loses behind it is put back; another country's number is invalid.
    static Entry entry(const QString &text);
    // Whether the text is written as a number at all: digits with nothing but the characters
    // entry() allows around them. A line of a file that is not is no recipient (a heading, a
    // note); one that is goes through entry() and may still be invalid.
    static bool writtenAsNumber(const QString &text);
    // The entry's number, or "" when it is invalid.
    static QString stored(const QString &text) { return entry(text).number; }
    // Two entries are the same recipient when their keys are equal: the stored form of a valid
    // number, otherwise the trimmed text (an invalid entry is still listed once).
    static QString repeatKey(const QString &text);

    // Spaces, dashes, dots and brackets go, full-width digits become ASCII ones. China's own
    // country code ("+86", "0086") is dropped, as it is from the numbers of received messages,
    // so that one person's number is stored one way; another country's "+" becomes the "00" that
    // dials abroad. Empty when the text holds anything else (a letter, a "+" inside) or no digit.
    // For numbers that arrive from the network; what is entered for sending goes through entry().
    static QString normalised(const QString &text);
    // The one form in which lists of numbers (the do-not-send list) are kept and looked up: the
    // stored form of a valid number, else its normalised digits; a sender that is no number (a
    // name some services send) is kept as its trimmed text with full-width forms folded. Empty
    // only for an empty text.
    static QString listKey(const QString &text);

    static constexpr int MaxServiceDigits = 20;

private:
    PhoneNumber() = delete;
};
