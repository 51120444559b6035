#pragma once

#include <QDialog>
#include <functional>

class Prompt;
class QLabel;
class QLineEdit;

// The one-line name dialog shared by the address book (adding and renaming a directory) and the
// common-phrase library (adding and renaming a group). The caller sets the caption and the blue
// note line, and the check that stores the name: the dialog closes only when that check succeeds,
// so a name the table refused stays in the box with the operator's text.
class FrmSortlist final : public QDialog
{
    Q_OBJECT
public:
    static inline const QString EmptyName = QStringLiteral("不可为空！！");

    explicit FrmSortlist(Prompt &prompt, QWidget *parent = nullptr);

    void setCaption(const QString &caption) { setWindowTitle(caption); }
    void setNote(const QString &note);
    // Prefills the box with the current name, fully selected.
    void setName(const QString &name);
    // The trimmed text of the box.
    QString name() const;
    // Runs on 确定 (or Enter) with the trimmed, non-empty name; false keeps the dialog open (the
    // check has said why).
    void setCheck(std::function<bool(const QString &name)> check) { m_check = std::move(check); }

    void confirm();

private:
    Prompt &m_prompt;
    QLabel *m_note;
    QLineEdit *m_name;
    std::function<bool(const QString &)> m_check;
};
