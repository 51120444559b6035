#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

// The 确定 / 取消 row of the program's small dialogs: the buttons on the right, 确定 the default, and
// 取消 rejecting the dialog. The dialog connects 确定 to its own check.
class DialogButtons final
{
public:
    explicit DialogButtons(QDialog *dialog);

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    // The row; widgets that belong left of the buttons are inserted at its start.
    QHBoxLayout *row = nullptr;
};
