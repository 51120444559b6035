#pragma once

#include "gui/shell/Prompt.h"

#include <QList>
#include <QString>
#include <QStringList>

// The prompt double of the widget tests: records every box that would have been shown and answers
// questions, input boxes and file choosers from a script given in advance.
class ScriptedPrompt final : public Prompt
{
public:
    struct Shown
    {
        QString text;
        Icon icon;
        QString title;
    };

    QList<Shown> shown;
    // Answers to the next questions in order; when none is left, `defaultAnswer`.
    QList<bool> answers;
    bool defaultAnswer = false;
    QStringList inputs;
    QStringList files;

    void message(QWidget *, const QString &text, Icon icon, const QString &title) override
    {
        shown.append({ text, icon, title });
    }
    bool question(QWidget *, const QString &text, const QString &title) override
    {
        shown.append({ text, Icon::Question, title });
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    std::optional<QString> input(QWidget *, const QString &, const QString &label, const QString &) override
    {
        shown.append({ label, Icon::Question, QString() });
        if (inputs.isEmpty())
            return std::nullopt;
        return inputs.takeFirst();
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    Icon lastIcon() const { return shown.isEmpty() ? Icon::Information : shown.last().icon; }
    int count(const QString &text) const
    {
        int n = 0;
        for (const Shown &s : shown)
            n += s.text == text ? 1 : 0;
        return n;
    }
    bool asked() const
    {
        for (const Shown &s : shown)
            if (s.icon == Icon::Question)
                return true;
        return false;
    }
};
