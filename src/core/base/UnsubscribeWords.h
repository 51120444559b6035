#pragma once

#include <QString>
#include <QStringList>

// The replies that ask for no more messages ("TD", "退订"): a received text is one when the whole
// of it, folded, is one of the words, folded the same way. Folding takes away what a phone or a
// hurried thumb adds without changing the word: full-width forms, case, traditional characters of
// the default words (退訂), and punctuation, spaces and invisible characters anywhere in the text
// ("TD。", "退 订", "T\u200bD").
//
// A word customers also write when they mean something else would put them on the list against
// their will, so a single Chinese character ("的") and the common words of everyday messages
// ("你好", "收到") are refused as words.
class UnsubscribeWords final
{
public:
    enum class Refusal { None, Empty, SingleCharacter, CommonWord };

    static QStringList defaults();
    // Words customers write in ordinary messages; never words of the list.
    static QStringList commonWords();

    // The words as the settings file keeps them, one line separated by commas; an empty line gives
    // the defaults, so the list is never empty by accident. Refused words are dropped (with a log
    // line), so a file written by hand or by an older version puts nobody on the list for them.
    static QStringList fromLine(const QString &line);
    static QString toLine(const QStringList &words);

    // Why a word cannot be one of the list (None when it can).
    static Refusal refusal(const QString &word);
    // The first refused word of a line as the operator typed it, and why, in a sentence for the
    // operator; "" when every word of the line can be used.
    static QString problem(const QString &line);

    // The text as words are compared: see the head of this file.
    static QString folded(const QString &text);
    static bool matches(const QString &text, const QStringList &words);

private:
    // The words of a line as typed, trimmed, without repeats.
    static QStringList split(const QString &line);

    UnsubscribeWords() = delete;
};
