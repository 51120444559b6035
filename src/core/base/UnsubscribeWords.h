#pragma once

#include <QString>
#include <QStringList>

// The replies that ask for no more messages ("TD", "退订"): a received text is one when the whole
// of it, trimmed, is one of the words, whatever its case and whether typed in full-width forms.
class UnsubscribeWords final
{
public:
    static QStringList defaults();
    // The words as the settings file keeps them, one line separated by commas; an empty line gives
    // the defaults, so the list is never empty by accident.
    static QStringList fromLine(const QString &line);
    static QString toLine(const QStringList &words);

    // Full-width forms folded, surrounding white space (also the ideographic space) gone, case folded.
    static QString folded(const QString &text);
    static bool matches(const QString &text, const QStringList &words);

private:
    UnsubscribeWords() = delete;
};
