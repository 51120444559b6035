#pragma once

#include <QString>
#include <QStringList>

// Turns a number as written in an address book, or an entry of the dialler as the operator left
// it, into the digits to dial: the label in front dropped (also one that ends in a digit, such as
// "家庭电话2"), separators dropped, and an extension written after the number ("转801",
// "ext. 12", "#801") left out, since a telephone service would dial it straight after the number.
class DialNumber final
{
public:
    // `labels` are the labels the entry may begin with (those the dialler offered); the longest
    // one that the text begins with is dropped first.
    static QString dialString(const QString &written, const QStringList &labels = {});

private:
    DialNumber() = delete;
};
