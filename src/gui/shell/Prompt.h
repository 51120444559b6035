#pragma once

#include <QString>
#include <optional>

class QWidget;

// Every message box, question, input box and file chooser of the program goes through this
// service, so that tests can answer them from a script. Windows receive it in their constructor.
class Prompt
{
public:
    enum class Icon { Information, Warning, Error, Question };

    static inline const QString Title = QStringLiteral("提示信息");

    virtual ~Prompt() = default;

    // A message with one OK button.
    virtual void message(QWidget *parent, const QString &text, Icon icon, const QString &title) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool question(QWidget *parent, const QString &text, const QString &title) = 0;
    // An input box; no value when cancelled.
    virtual std::optional<QString> input(
        QWidget *parent, const QString &title, const QString &label, const QString &text)
        = 0;
    // File choosers; an empty text when cancelled.
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;

    // The file chooser of every .xlsx export: a name typed without ".xlsx" gets it, as desktop
    // file choosers do not all add it.
    QString saveWorkbook(QWidget *parent, const QString &caption);
    static inline const QString WorkbookFilter = QStringLiteral("Excel 文件 (*.xlsx)");

    // The program's usual boxes, titled "提示信息".
    void information(QWidget *parent, const QString &text) { message(parent, text, Icon::Information, Title); }
    void warning(QWidget *parent, const QString &text) { message(parent, text, Icon::Warning, Title); }
    void error(QWidget *parent, const QString &text) { message(parent, text, Icon::Error, Title); }
    bool ask(QWidget *parent, const QString &text) { return question(parent, text, Title); }
};
