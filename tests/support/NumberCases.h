#pragma once

#include "core/base/PhoneNumber.h"

#include <QList>
#include <QSet>
#include <QString>

// The numbers every entry path is tested with: the rule's own test and each path's (typed, files,
// the address book, directory sends, the queue tool, the do-not-send list) read this one table, so
// that a path keeping a rule of its own shows up as a difference.
struct NumberCase
{
    const char *tag;
    QString text; // as entered
    QString stored; // what is kept and sent; empty: "号码无效"
    PhoneNumber::Kind kind;
};

inline const QList<NumberCase> &numberCases()
{
    using K = PhoneNumber::Kind;
    static const QList<NumberCase> cases = {
        { "mobile", "13800138000", "13800138000", K::Mobile },
        { "mobile, spaces around", "  13912345678 ", "13912345678", K::Mobile },
        { "mobile, +86 and spaces", "+86 138 0013 8001", "13800138001", K::Mobile },
        { "mobile, +86", "+8613800138002", "13800138002", K::Mobile },
        { "mobile, 0086 and dashes", "0086-138-0013-8003", "13800138003", K::Mobile },
        { "mobile, 86", "8613800138004", "13800138004", K::Mobile },
        { "mobile, dashes", "138-0013-8005", "13800138005", K::Mobile },
        { "mobile, brackets", "(138) 0013 8006", "13800138006", K::Mobile },
        { "mobile, full-width", QStringLiteral("１３８００１３８００７"), "13800138007", K::Mobile },
        { "mobile, full-width plus", QStringLiteral("＋86 199 1234 5678"), "19912345678", K::Mobile },
        { "mobile, same as +86 one", "138 0013 8001", "13800138001", K::Mobile },
        { "service 10086", "10086", "10086", K::Service },
        { "service 10010", "10010", "10010", K::Service },
        { "service 106, 13 digits", "1069012345678", "1069012345678", K::Service },
        { "service 106, 20 digits", "10690123456789012345", "10690123456789012345", K::Service },
        { "fixed Beijing", "010-65521234", "01065521234", K::FixedLine },
        { "fixed Beijing, brackets", "(010) 6552 1235", "01065521235", K::FixedLine },
        { "fixed Shenzhen", "0755-88881234", "075588881234", K::FixedLine },
        { "fixed Zhuzhou, 7 digits", "0731 2234567", "07312234567", K::FixedLine },
        { "fixed, +86 without trunk 0", "+86 10 6552 1236", "01065521236", K::FixedLine },
        { "fixed, +86 three-digit area", "+86 755 8888 1235", "075588881235", K::FixedLine },
        { "fixed, 0086 Shanghai", "0086 21 6234 5678", "02162345678", K::FixedLine },
        { "letters before digits", "abc123", "", K::Invalid },
        { "letter inside", "138001x8000", "", K::Invalid },
        { "three digits", "123", "", K::Invalid },
        { "two digits", "12", "", K::Invalid },
        { "five digits, not 10xxx", "12345", "", K::Invalid },
        { "mobile short of a digit", "1370000000", "", K::Invalid },
        { "mobile a digit too long", "138001380001", "", K::Invalid },
        { "106, 21 digits", "106901234567890123456", "", K::Invalid },
        { "fixed, 6 local digits", "010-123456", "", K::Invalid },
        { "fixed, 9 local digits", "0755-123456789", "", K::Invalid },
        { "local without area code", "65521234", "", K::Invalid },
        { "dots", "138.0013.8000", "", K::Invalid },
        { "hash", "13800138000#", "", K::Invalid },
        { "another country", "+1 415 555 0100", "", K::Invalid },
        { "plus inside", "138+00138000", "", K::Invalid },
        { "country code alone", "+86", "", K::Invalid },
        { "double zero", "0013800138000", "", K::Invalid },
    };
    return cases;
}

// The table without blank entries, as lines of a file.
inline QStringList numberCaseTexts()
{
    QStringList texts;
    for (const NumberCase &c : numberCases())
        texts << c.text;
    return texts;
}

// How many recipients the table makes once repeats are dropped.
inline int distinctNumberCases()
{
    QSet<QString> keys;
    for (const NumberCase &c : numberCases())
        keys.insert(c.stored.isEmpty() ? c.text.trimmed() : c.stored);
    return int(keys.size());
}
