/*
 * Implements Prompt with modal Qt dialogs. Message boxes and the input dialog get Chinese button
 * texts, and each answer is turned into a plain result: a bool, an optional string or a file path.
 */
#include "MessageBoxPrompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon boxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    }
    // Any value outside the four cases above falls through to a box without an icon.
    return QMessageBox::NoIcon;
}
} // namespace

void MessageBoxPrompt::message(QWidget *parent, const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool MessageBoxPrompt::question(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    // Yes is the default button, so Enter answers yes; any other way of closing the box returns
    // false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> MessageBoxPrompt::input(
    QWidget *parent, const QString &title, const QString &label, const QString &text)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString MessageBoxPrompt::openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // QFileDialog returns an empty string when the user cancels; saveFile below behaves the same
    // way.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString MessageBoxPrompt::saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}
