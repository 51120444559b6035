#include "gui/devices/AAequipment.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "gui/devices/Frm_Connect_Set.h"
#include "core/driver/PortMap.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/ListSmsModel.h"

#include "ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class TestDeviceWindow : public QObject
{
    Q_OBJECT

    static void setType(AAequipment *dialog, const QString &type)
    {
        dialog->findChild<QComboBox *>(QStringLiteral("Combo_Type"))->setCurrentText(type);
    }
    static void confirm(AAequipment *dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("EnterOK")), Qt::LeftButton);
    }

private slots:
    void dialogChecksAndSavesTheList()
    {
        ShellFixture f;
        FrmMain main(f.context);
        Frm_Connect_Set window(f.context, main);
        window.loadHidden();
        QCOMPARE(window.panelText(1), QStringLiteral("设备总数量：0"));

        window.addDevice();
        AAequipment *dialog = window.dialog();
        QCOMPARE(dialog->windowTitle(), AAequipment::AddCaption);
        setType(dialog, QStringLiteral("GSM MODEM(模块)"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("Combo_Speed"))->currentText(), QStringLiteral("115200"));
        confirm(dialog); // the centre is only "+86"
        QCOMPARE(f.prompt.lastText(), DeviceEntry::CentreMissingText);
        QCOMPARE(window.JointEquipment()->topLevelItemCount(), 0);

        // A CDMA modem needs no centre; a speed limit below 10 is refused.
        setType(dialog, DeviceEntry::CdmaType);
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("Text_SmsC"))->text().isEmpty());
        dialog->findChild<QCheckBox *>(QStringLiteral("Check_Speed"))->setChecked(true);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text_Speed"))->setText(QStringLiteral("5"));
        confirm(dialog);
        QCOMPARE(f.prompt.lastText(), DeviceEntry::LimitTooLowText);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text_Speed"))->setText(QStringLiteral("480"));
        confirm(dialog);
        QCOMPARE(window.JointEquipment()->topLevelItemCount(), 1);
        QCOMPARE(window.JointEquipment()->topLevelItem(0)->text(7), QStringLiteral("480条/小时"));
        QCOMPARE(window.panelText(3), QStringLiteral("未连接设备：1"));
        const QList<DeviceEntry> saved = DeviceList::read(f.data.filePath(DeviceList::FileName));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].pause, 75);
        QCOMPARE(saved[0].typeCode, DeviceKind::CdmaModem);

        // A connected device can be neither changed nor deleted. (The port only has to exist: no
        // tick runs here, so nothing is opened.)
        PortMap::setDevicePath(1, QStringLiteral("/dev/null"), f.data.filePath(SystemSettings::FileName));
        window.Joint_Sub(true, 1);
        QVERIFY2(window.devices().entry(1)->checked, qPrintable(window.devices().entry(1)->state));
        window.editDevice();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("修改GSM/CDMS设备设置，必须先与设备断开连接。"));
        window.deleteDevice();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("删除GSM/CDMS设备，必须先与设备断开连接。"));
        QCOMPARE(window.JointEquipment()->topLevelItemCount(), 1);
        window.cutAll();
        QVERIFY(!window.devices().entry(1)->checked);
        QCOMPARE(window.JointEquipment()->topLevelItem(0)->checkState(0), Qt::Unchecked);

        // Editing shows the row's values; deleting empties the list and disables the commands.
        window.editDevice();
        QCOMPARE(dialog->windowTitle(), AAequipment::EditCaption);
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("Check_Speed"))->isChecked());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("Text_Speed"))->text(), QStringLiteral("480"));
        dialog->reject();
        window.deleteDevice();
        QCOMPARE(window.JointEquipment()->topLevelItemCount(), 0);
        QVERIFY(!window.findChild<QToolButton *>(QStringLiteral("VsN_Edit_Set"))->isEnabled());
        QVERIFY(f.sounds.played.contains(QStringLiteral("Del.wav")) || !f.settings.AUTO_PLAY_WAVE);
    }

    void queueShowsTheSendingMark()
    {
        ShellFixture f;
        const qint64 id = f.addOutgoing(MessageCodes::Queue, MessageCodes::Ordinary, QStringLiteral("群发"),
                                        QDateTime::currentDateTime(), 3, f.session.User_ID);
        FrmMain main(f.context);
        main.Load_SMS(3);
        ListSmsModel *model = main.listModel();
        const QModelIndex content = model->index(model->rowOfId(id), model->sectionOf(FolderModel::ContentColumn));
        QVERIFY(!model->data(content, Qt::DecorationRole).isValid());
        model->setSending(id, true);
        QVERIFY(model->data(content, Qt::DecorationRole).isValid());
        model->setSending(id, false);
        QVERIFY(!model->data(content, Qt::DecorationRole).isValid());
    }

    void closingOnlyHides()
    {
        ShellFixture f;
        FrmMain main(f.context);
        Frm_Connect_Set window(f.context, main);
        window.loadHidden();
        window.showWindow();
        QVERIFY(window.isVisible());
        window.close();
        QVERIFY(!window.isVisible());
        window.unloadForExit();
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestDeviceWindow)
#include "tst_devicewindow.moc"
