#pragma once

#include "Prompt.h"

// The real prompts: message boxes, input dialogs and file dialogs, with Chinese button texts.
class MessageBoxPrompt final : public Prompt
{
public:
    void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override;
    bool question(QWidget *parent, const QString &text, const QString &title) override;
    std::optional<QString> input(
        QWidget *parent, const QString &title, const QString &label, const QString &text) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
};
