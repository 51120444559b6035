#pragma once

#include "core/devices/AutomationSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QPlainTextEdit;
struct ShellContext;

// What the automatic reply and the birthday greeting dialogs share: a header, a text of at most
// 70 characters, a switch, and "确定(&Y)" that saves through AutomationSettings.
class AutomationDialog : public QDialog
{
    Q_OBJECT
public:
    QCheckBox *Check1() const { return m_check; }
    QPlainTextEdit *Sms_MSG() const { return m_text; }
    // The advance list of the birthday dialog; nullptr in the other.
    QComboBox *Combo1() const { return m_advance; }

    // "确定(&Y)": saves and closes; a setting the file refuses is named and the dialog stays open.
    void confirm();

protected:
    struct Texts
    {
        QString objectName;
        QString caption; // also the header
        QString explanation;
        QString textLabel;
        QString checkCaption;
    };

    AutomationDialog(ShellContext &context, AutomationSettings::Kind kind, const Texts &texts, QWidget *parent);

private:
    void limitText();
    // The automatic reply dialog also sets the do-not-send rules.
    void addOptOutRows(QFormLayout *form, const AutomationSettings::OptOutChoice &current);

    ShellContext &m_context;
    AutomationSettings::Kind m_kind;
    QCheckBox *m_check = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_advance = nullptr;
    QLineEdit *m_optOutWords = nullptr; // the fields below are those of the automatic reply dialog only
    QLineEdit *m_optOutReply = nullptr;
    QSpinBox *m_replyCap = nullptr;
    QCheckBox *m_sign = nullptr;
    QLineEdit *m_signText = nullptr;
};
