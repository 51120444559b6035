/*
 * Builds the settings dialog for adding or editing one device: port and the serial device path
 * mapped to it, type, speed, network, centre number, and the limit, retry and report options.
 * setEntry fills the controls from a DeviceEntry and entry reads them back; the constructor ends
 * by loading a default entry. Choosing a type resets speed and centre, and choosing a port looks
 * up its device path in the ini file. confirm checks the fields through DeviceEntry::checkDialog,
 * writes a changed device path, then emits confirmed and accepts.
 */
#include "AAequipment.h"

#include "core/driver/AtArgument.h"
#include "core/driver/PortMap.h"
#include "gui/shell/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace {
const QString ErrorTitle = QStringLiteral("操作错误");
}

// A digits-only field: the validator allows zero up to digits digits, and the width is the advance
// of "0" times digits plus 3, so a 3-digit field has room for six zeros.
QLineEdit *AAequipment::numberField(int digits, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), field));
    field->setMaxLength(digits);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0")) * (digits + 3));
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// Lays out the check box, a number field and the closing text on one row, so the box's label and
// the after-text frame the field like a bracket. Only the field is returned, for the caller to
// name.
QLineEdit *AAequipment::bracketRow(QBoxLayout *rows, QCheckBox *box, int digits, const QString &after)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(box);
    QLineEdit *field = numberField(digits, box->parentWidget());
    row->addWidget(field);
    row->addWidget(new QLabel(after, box->parentWidget()));
    row->addStretch(1);
    rows->addLayout(row);
    return field;
}

AAequipment::AAequipment(Prompt &prompt, QString iniFile, QWidget *parent)
    : QDialog(parent)
    , m_prompt(prompt)
    , m_iniFile(std::move(iniFile))
{
    setObjectName(QStringLiteral("AAequipment"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("设置GSM/CDMS设备参数"), this);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    header->setFont(headerFont);
    layout->addWidget(header);

    auto *form = new QFormLayout;
    // Port numbers are taken from this box's position (index plus 1) in portChosen and confirm, so
    // the order of DeviceEntry::ports matters.
    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("Combo_Port"));
    m_port->addItems(DeviceEntry::ports());
    m_devicePath = new QComboBox(this);
    m_devicePath->setObjectName(QStringLiteral("Combo_DevicePath"));
    m_devicePath->setEditable(true);
    m_devicePath->setToolTip(QStringLiteral("该端口在本计算机上对应的串口设备"));
    // Only the ports the system reports at this moment are listed; the box is editable so a path
    // for a port not present now can still be typed.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        m_devicePath->addItem(info.systemLocation());
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    portRow->addWidget(new QLabel(QStringLiteral("→"), this));
    portRow->addWidget(m_devicePath, 1);
    form->addRow(QStringLiteral("连接端口："), portRow);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combo_Type"));
    m_type->addItems(DeviceEntry::deviceTypes());
    form->addRow(QStringLiteral("设备类型："), m_type);
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("Combo_Speed"));
    m_speed->addItems(DeviceEntry::speeds());
    form->addRow(QStringLiteral("传输速率："), m_speed);
    m_network = new QComboBox(this);
    m_network->setObjectName(QStringLiteral("Combo_Network"));
    m_network->addItems(DeviceEntry::networks());
    form->addRow(QStringLiteral("负责发送："), m_network);
    m_centre = new QLineEdit(this);
    m_centre->setObjectName(QStringLiteral("Text_SmsC"));
    // What a modem takes as a centre number, and nothing that could end the AT command early.
    m_centre->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\+?[0-9]{0,%1}").arg(AtArgument::MaxCentreDigits)), m_centre));
    form->addRow(QStringLiteral("短信中心："), m_centre);
    layout->addLayout(form);

    auto *options = new QGroupBox(this);
    auto *rows = new QVBoxLayout(options);
    m_limitOn = new QCheckBox(QStringLiteral("限制发送速度 [限制为“"), options);
    m_limitOn->setObjectName(QStringLiteral("Check_Speed"));
    m_limit = bracketRow(rows, m_limitOn, 3, QStringLiteral("条/小时”]"));
    m_limit->setObjectName(QStringLiteral("Text_Speed"));
    m_resendOn = new QCheckBox(QStringLiteral("发送失败自动重试 [重试次数："), options);
    m_resendOn->setObjectName(QStringLiteral("Check_Resend"));
    m_resend = bracketRow(rows, m_resendOn, 2, QStringLiteral("]"));
    m_resend->setObjectName(QStringLiteral("Text_Resend"));
    m_reconnectOn = new QCheckBox(QStringLiteral("故障断开自动重试 [重连次数："), options);
    m_reconnectOn->setObjectName(QStringLiteral("Check_Reconnect"));
    m_reconnect = bracketRow(rows, m_reconnectOn, 2, QStringLiteral("]"));
    m_reconnect->setObjectName(QStringLiteral("Text_Reconnect"));
    m_statusReports = new QCheckBox(QStringLiteral("请求状态报告"), options);
    m_statusReports->setObjectName(QStringLiteral("Check_StatusReport"));
    rows->addWidget(m_statusReports);
    layout->addWidget(options);
    m_connectNow = new QCheckBox(QStringLiteral("立刻连接(&J)"), this);
    m_connectNow->setObjectName(QStringLiteral("Check_Connect"));
    layout->addWidget(m_connectNow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("EnterOK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("VsN_Close"));
    layout->addWidget(buttons);
    // With the fixed-size hint, this keeps the dialog at its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_type, &QComboBox::currentIndexChanged, this, &AAequipment::typeChosen);
    connect(m_port, &QComboBox::currentIndexChanged, this, &AAequipment::portChosen);
    // Ticking a box enables its field, fills in the usual value and selects it for overwriting;
    // unticking disables it and shows the off value. For the limit, ticking shows 500 and
    // unticking shows 999.
    auto toggles = [](QCheckBox *box, QLineEdit *field, const QString &off, const QString &on) {
        connect(box, &QCheckBox::toggled, field, [field, off, on](bool checked) {
            field->setEnabled(checked);
            field->setText(checked ? on : off);
            if (checked) {
                field->setFocus();
                field->selectAll();
            }
        });
    };
    toggles(m_limitOn, m_limit, QStringLiteral("999"), QStringLiteral("500"));
    toggles(m_resendOn, m_resend, QStringLiteral("0"), QStringLiteral("2"));
    toggles(m_reconnectOn, m_reconnect, QStringLiteral("0"), QStringLiteral("2"));
    // Lets eventFilter see mouse releases in these four fields.
    for (QLineEdit *field : { m_centre, m_limit, m_resend, m_reconnect })
        field->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &AAequipment::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setEntry(DeviceEntry(), false);
}

bool AAequipment::eventFilter(QObject *watched, QEvent *event)
{
    // After the field's own handling of the click: the centre number is completed after its
    // country code, a number is replaced as a whole.
    if (event->type() == QEvent::MouseButtonRelease) {
        // The else branch also takes the centre field once its text differs from DefaultCentre.
        if (watched == m_centre && m_centre->text() == DefaultCentre)
            m_centre->setCursorPosition(int(DefaultCentre.size()));
        else if (auto *field = qobject_cast<QLineEdit *>(watched))
            field->selectAll();
    }
    // The event is handed on to the base class's filter rather than stopped here.
    return QDialog::eventFilter(watched, event);
}

void AAequipment::showEvent(QShowEvent *event)
{
    // Runs on each show, so the dialog is centred on the parent's screen, or else the primary
    // screen, every time it opens.
    centreOnScreen();
    QDialog::showEvent(event);
}

void AAequipment::centreOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

// portChosen is called directly because setCurrentText emits currentIndexChanged only when the
// index changes, e.g. when the entry's port is already the current one.
void AAequipment::setEntry(const DeviceEntry &e, bool editing)
{
    m_editing = editing;
    setWindowTitle(editing ? EditCaption : AddCaption);
    m_port->setCurrentText(e.port);
    portChosen();
    // Signals are blocked so typeChosen does not replace the stored speed and centre with the
    // type's defaults.
    m_type->blockSignals(true);
    m_type->setCurrentText(e.typeText);
    m_type->blockSignals(false);
    m_speed->setCurrentText(e.speed);
    m_network->setCurrentText(e.network);
    // CDMA is decided from the stored typeCode, not from the shown type text.
    const bool cdma = e.typeCode == DeviceKind::CdmaModem;
    m_centre->setEnabled(!cdma);
    m_centre->setText(cdma ? QString() : e.centre);
    // A limit of 0 or less shows unticked with 999 in a disabled field; a limit of 300 shows
    // ticked with 300.
    const int limit = e.hourlyLimit();
    m_limitOn->setChecked(limit > 0);
    m_limit->setEnabled(limit > 0);
    m_limit->setText(limit > 0 ? QString::number(limit) : QStringLiteral("999"));
    m_resendOn->setChecked(e.resendCount() > 0);
    m_resend->setEnabled(e.resendCount() > 0);
    // Empty stored text shows as 0.
    m_resend->setText(e.resendText.isEmpty() ? QStringLiteral("0") : e.resendText);
    m_reconnectOn->setChecked(e.reconnectLimit() > 0);
    m_reconnect->setEnabled(e.reconnectLimit() > 0);
    m_reconnect->setText(e.reconnectText.isEmpty() ? QStringLiteral("0") : e.reconnectText);
    // CDMA modems send in text mode, which has no way to ask for a report.
    m_statusReports->setChecked(e.statusReports && !cdma);
    // Connecting at once is never preselected; each load starts unticked.
    m_connectNow->setChecked(false);
}

void AAequipment::typeChosen()
{
    const QString type = m_type->currentText();
    // Changing the type resets the speed to that type's default and, for a non-CDMA type, puts
    // DefaultCentre back in the centre field, replacing any typed number.
    m_speed->setCurrentText(DeviceEntry::defaultSpeedFor(type));
    const bool cdma = DeviceEntry::typeCodeFor(type) == DeviceKind::CdmaModem;
    m_centre->setEnabled(!cdma);
    m_centre->setText(cdma ? QString() : DefaultCentre);
}

void AAequipment::portChosen()
{
    // Ports are numbered from 1 by list position, so index 0 is port 1.
    m_devicePath->setCurrentText(PortMap::devicePath(m_port->currentIndex() + 1, m_iniFile));
}

DeviceEntry AAequipment::entry() const
{
    DeviceEntry e;
    e.port = m_port->currentText();
    e.typeText = m_type->currentText();
    e.typeCode = DeviceEntry::typeCodeFor(e.typeText);
    e.speed = m_speed->currentText();
    e.network = m_network->currentText();
    e.centre = m_centre->text();
    // An unticked limit is stored as 0 whatever the field shows, and unticked retry counts are
    // stored as the text 0.
    e.setHourlyLimit(m_limitOn->isChecked() ? m_limit->text().toInt() : 0);
    e.resendText = m_resendOn->isChecked() ? m_resend->text() : QStringLiteral("0");
    e.reconnectText = m_reconnectOn->isChecked() ? m_reconnect->text() : QStringLiteral("0");
    // Status reports are never stored as on for a CDMA type, even if the box is ticked.
    e.statusReports = m_statusReports->isChecked() && e.typeCode != DeviceKind::CdmaModem;
    return e;
}

bool AAequipment::connectNow() const
{
    return m_connectNow->isChecked();
}

void AAequipment::confirm()
{
    // checkDialog gets the type, centre and limit as shown. Each problem shows its warning,
    // focuses the field to correct and returns with the dialog still open.
    switch (
        DeviceEntry::checkDialog(m_type->currentText(), m_centre->text(), m_limitOn->isChecked(), m_limit->text())) {
    case DeviceEntry::DialogProblem::CentreMissing:
        m_prompt.message(this, DeviceEntry::CentreMissingText, Prompt::Icon::Warning, ErrorTitle);
        m_centre->setFocus();
        return;
    case DeviceEntry::DialogProblem::CentreInvalid:
        m_prompt.message(this, DeviceEntry::CentreInvalidText, Prompt::Icon::Warning, ErrorTitle);
        m_centre->setFocus();
        m_centre->selectAll();
        return;
    case DeviceEntry::DialogProblem::LimitTooLow:
        m_prompt.message(this, DeviceEntry::LimitTooLowText, Prompt::Icon::Warning, ErrorTitle);
        m_limit->setFocus();
        m_limit->selectAll();
        return;
    case DeviceEntry::DialogProblem::None:
        break;
    }
    const int com = m_port->currentIndex() + 1;
    const QString path = m_devicePath->currentText().trimmed();
    // The mapping is written only when a non-empty path differs from the one stored for the port;
    // a failed write only warns, and the dialog still confirms.
    if (!path.isEmpty() && path != PortMap::devicePath(com, m_iniFile)) {
        QString error;
        if (!PortMap::setDevicePath(com, path, m_iniFile, &error))
            m_prompt.message(this, error, Prompt::Icon::Warning, ErrorTitle);
    }
    // confirmed is emitted only once the checks have passed, ahead of accept.
    emit confirmed();
    accept();
}
