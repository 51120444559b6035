#pragma once

#include "gui/shell/NumbersHook.h"

#include <QDialog>
#include <QStringList>

class Dialer;
class QComboBox;
class QPushButton;
struct ShellContext;

// "拨号": offers a contact's numbers and places a call to the chosen one through the dialler.
class Frm_Call_Linker final : public QDialog
{
    Q_OBJECT
public:
    Frm_Call_Linker(ShellContext &context, Dialer &dialer, QWidget *parent = nullptr);

    // Offers these numbers, the first chosen; a non-empty name goes into the caption.
    void setNumbers(const QString &name, const QList<NumbersHook::DialEntry> &numbers);
    // The digits "呼叫" would dial for the current choice.
    QString dialString() const;
    // "呼叫".
    void call();

private:
    void updateCallButton();

    ShellContext &m_context;
    Dialer &m_dialer;
    QComboBox *m_device;
    QComboBox *m_number;
    QPushButton *m_call;
    // The labels of the offered entries, which an edited entry may still begin with.
    QStringList m_labels;
};
