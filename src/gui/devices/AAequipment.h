#pragma once

#include "core/devices/DeviceEntry.h"

#include <QDialog>

class Prompt;
class QCheckBox;
class QComboBox;
class QBoxLayout;
class QLabel;
class QLineEdit;

// The device dialog: adds a device or changes a disconnected one. Beside the port it shows the
// device the port stands for on this computer and lets the user point it at a port that is there.
class AAequipment final : public QDialog
{
    Q_OBJECT
public:
    static inline const QString AddCaption = QStringLiteral("添加GSM/CDMS设备");
    static inline const QString EditCaption = QStringLiteral("修改GSM/CDMS设备设置");
    // The service centre before its number is typed: the country code.
    static inline const QString DefaultCentre = QStringLiteral("+86");

    // `iniFile` holds the port mapping ([Ports] of SYSTEM_SET.ini).
    AAequipment(Prompt &prompt, QString iniFile, QWidget *parent = nullptr);

    // Fills the fields from a row (editing) or with the defaults (adding).
    void setEntry(const DeviceEntry &entry, bool editing);
    bool isEditing() const { return m_editing; }
    DeviceEntry entry() const;
    bool connectNow() const;

signals:
    // "确定" passed the checks.
    void confirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void typeChosen();
    void portChosen();
    void confirm();
    static QLineEdit *numberField(int digits, QWidget *parent);
    // A check box whose number field sits inside its caption's brackets: "before [field] after".
    static QLineEdit *bracketRow(QBoxLayout *rows, QCheckBox *box, int digits, const QString &after);
    void centreOnScreen();

    Prompt &m_prompt;
    QString m_iniFile;
    bool m_editing = false;
    QComboBox *m_port = nullptr;
    QComboBox *m_devicePath = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_speed = nullptr;
    QComboBox *m_network = nullptr;
    QLineEdit *m_centre = nullptr;
    QCheckBox *m_limitOn = nullptr;
    QLineEdit *m_limit = nullptr;
    QCheckBox *m_resendOn = nullptr;
    QLineEdit *m_resend = nullptr;
    QCheckBox *m_reconnectOn = nullptr;
    QLineEdit *m_reconnect = nullptr;
    QCheckBox *m_connectNow = nullptr;
    QCheckBox *m_statusReports = nullptr;
};
