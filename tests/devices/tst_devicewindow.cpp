#include "core/base/Gbk.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceMirror.h"
#include "core/devices/EngineThread.h"
#include "core/devices/SendDispatcher.h"
#include "core/devices/SendingEngine.h"
#include "core/driver/SmsSDK.h"
#include "core/store/Database.h"
#include "gui/devices/AAequipment.h"
#include "gui/devices/Frm_Connect_Set.h"
#include "gui/devices/MainWindowFeed.h"
#include "gui/shell/FolderTree.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MessageListView.h"

#include "MainWindowFixture.h"
#include "ModemSimulator.h"
#include "SimulatedPorts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>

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
    static void writeDevices(ShellFixture &f, const QStringList &ports)
    {
        QList<DeviceEntry> entries;
        for (const QString &port : ports) {
            DeviceEntry e;
            e.port = port;
            entries << e;
        }
        QVERIFY(DeviceList::write(f.data.filePath(DeviceList::FileName), entries));
    }
    static QToolButton *button(QWidget *window, const char *name)
    {
        return window->findChild<QToolButton *>(QLatin1String(name));
    }
    // The engine in its thread on the fixture's data folder, on simulated modems (or the serial
    // ports of the folder's settings).
    static EngineThread::Setup setupFor(const ShellFixture &f, DeviceManager::PortFactory ports = {})
    {
        EngineThread::Setup setup;
        setup.folder = f.context.folder;
        setup.ports = std::move(ports);
        return setup;
    }
    // Returns once everything the engine thread did before now has reached this thread.
    static void roundTrip(EngineThread &engine)
    {
        bool back = false;
        QObject here;
        engine.post([&here, &back](SendingEngine &) {
            QMetaObject::invokeMethod(
                &here, [&back] { back = true; }, Qt::QueuedConnection);
        });
        QTRY_VERIFY(back);
    }

private slots:
    void dialogChecksAndSavesTheList()
    {
        ShellFixture f;
        FrmMain main(f.context);
        SimulatedPorts ports(1); // the CDMA modem the dialog adds
        EngineThread engine(setupFor(f, ports.factory()));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        QCOMPARE(window.windowTitle(), QStringLiteral("GSM/CDMA设备管理"));
        window.loadHidden();
        QTRY_COMPARE(window.panelText(1), QStringLiteral("设备总数量：0"));

        window.addDevice();
        AAequipment *dialog = window.dialog();
        QCOMPARE(dialog->windowTitle(), AAequipment::AddCaption);
        setType(dialog, QStringLiteral("GSM MODEM(模块)"));
        QCOMPARE(
            dialog->findChild<QComboBox *>(QStringLiteral("Combo_Speed"))->currentText(), QStringLiteral("115200"));
        confirm(dialog); // the centre is only "+86"
        QCOMPARE(f.prompt.lastText(), DeviceEntry::CentreMissingText);
        roundTrip(engine);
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
        QTRY_COMPARE(window.JointEquipment()->topLevelItemCount(), 1);
        QCOMPARE(window.JointEquipment()->topLevelItem(0)->text(7), QStringLiteral("480条/小时"));
        QTRY_COMPARE(window.panelText(3), QStringLiteral("未连接设备：1"));
        roundTrip(engine);
        const QList<DeviceEntry> saved = DeviceList::read(f.data.filePath(DeviceList::FileName)).entries;
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].pause, 75);
        QCOMPARE(saved[0].typeCode, DeviceKind::CdmaModem);

        // A connected device can be neither changed nor deleted.
        window.Joint_Sub(true, 1);
        QTRY_COMPARE(window.devices().entry(1)->state, SmsSDK::ConnectedText);
        QVERIFY(window.devices().entry(1)->checked);
        window.editDevice();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("修改GSM/CDMS设备设置，必须先与设备断开连接。"));
        window.deleteDevice();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("删除GSM/CDMS设备，必须先与设备断开连接。"));
        roundTrip(engine);
        QCOMPARE(window.JointEquipment()->topLevelItemCount(), 1);
        window.cutAll();
        QTRY_VERIFY(!window.devices().entry(1)->checked);
        QCOMPARE(window.JointEquipment()->topLevelItem(0)->checkState(0), Qt::Unchecked);

        // Editing shows the row's values; deleting empties the list and disables the commands.
        window.editDevice();
        QCOMPARE(dialog->windowTitle(), AAequipment::EditCaption);
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("Check_Speed"))->isChecked());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("Text_Speed"))->text(), QStringLiteral("480"));
        dialog->reject();
        window.deleteDevice();
        QTRY_COMPARE(window.JointEquipment()->topLevelItemCount(), 0);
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

    // A list file with a blank line and a device whose centre number would append a command of
    // its own: the window names both by line, the device is not started, and the dialog refuses
    // the centre until it is a number.
    void listProblemsAndBadCentre()
    {
        ShellFixture f;
        const QString injected = QStringLiteral("+86138\";+CMGD=1,4;+CSCA=\"+86138");
        {
            QFile file(f.data.filePath(DeviceList::FileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Gbk::encode(
                QStringLiteral("COM3|GSM MODEM(模块)|0|115200|所有网络用户|+8613800100500|最快速度|0|0|0\r\n"
                               "\r\n"
                               "COM4|GSM MODEM(模块)|0|115200|所有网络用户|%1|最快速度|0|0|0\r\n")
                    .arg(injected)));
        }
        FrmMain main(f.context);
        EngineThread engine(setupFor(f));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        const auto *problems = window.findChild<QLabel *>(QStringLiteral("ListProblems"));
        QTRY_VERIFY(!problems->isHidden());
        QVERIFY2(
            problems->text().contains(QStringLiteral("第2行：%1").arg(DeviceProblems::text(DeviceProblem::BlankLine)))
                && problems->text().contains(
                    QStringLiteral("第3行：%1").arg(DeviceProblems::text(DeviceProblem::BadCentre))),
            qPrintable(problems->text()));
        QTRY_COMPARE(window.JointEquipment()->topLevelItemCount(), 2);
        QTreeWidgetItem *row = window.JointEquipment()->topLevelItem(1);
        QCOMPARE(row->text(Frm_Connect_Set::StateColumn), DeviceProblems::text(DeviceProblem::BadCentre));
        // The engine refuses to start it and says why; the box follows.
        row->setCheckState(0, Qt::Checked);
        QTRY_COMPARE(row->checkState(0), Qt::Unchecked);
        QVERIFY(!window.devices().entry(2)->checked);

        window.JointEquipment()->setCurrentItem(row);
        window.editDevice();
        AAequipment *dialog = window.dialog();
        auto *centre = dialog->findChild<QLineEdit *>(QStringLiteral("Text_SmsC"));
        QCOMPARE(centre->text(), injected);
        confirm(dialog);
        QCOMPARE(f.prompt.lastText(), DeviceEntry::CentreInvalidText);
        QCOMPARE(window.devices().entry(2)->centre, injected);

        // Typed, only "+" and digits get into the field.
        centre->clear();
        QTest::keyClicks(centre, QStringLiteral("+86;\"138"));
        QCOMPARE(centre->text(), QStringLiteral("+86138"));
        confirm(dialog);
        QTRY_COMPARE(window.devices().entry(2)->centre, QStringLiteral("+86138"));
        QCOMPARE(window.devices().entry(2)->settingProblem(), DeviceProblem::None);
        // Saved: the blank line is gone, and with it the file's problems.
        QTRY_VERIFY(problems->isHidden());
    }

    void statusLineSaysWhenTheDatabaseRefusesResults()
    {
        ShellFixture f;
        FrmMain main(f.context);
        EngineThread engine(setupFor(f));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        const auto *state = window.findChild<QLabel *>(QStringLiteral("StoreState"));
        QVERIFY(state->isHidden());
        emit engine.storeStatusChanged(false, SendDispatcher::StorePausedText);
        QVERIFY(!state->isHidden());
        QCOMPARE(state->text(), SendDispatcher::StorePausedText);
        emit engine.storeStatusChanged(true, SendDispatcher::StoreBackText);
        QCOMPARE(state->text(), SendDispatcher::StoreBackText);
    }

    void closingOnlyHides()
    {
        ShellFixture f;
        FrmMain main(f.context);
        EngineThread engine(setupFor(f));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        QTRY_VERIFY(engine.isStarted());
        window.showWindow();
        QVERIFY(window.isVisible());
        window.close();
        QVERIFY(!window.isVisible());
        window.unloadForExit();
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(!engine.isStarted());
    }

    void addProposesTheFirstFreePort()
    {
        ShellFixture f;
        writeDevices(f, { QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM4") });
        FrmMain main(f.context);
        EngineThread engine(setupFor(f));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        QTRY_COMPARE(window.JointEquipment()->topLevelItemCount(), 3);
        QTest::mouseClick(button(&window, "VsN_Add_Set"), Qt::LeftButton);
        QCOMPARE(window.dialog()->findChild<QComboBox *>(QStringLiteral("Combo_Port"))->currentText(),
            QStringLiteral("COM3"));
        // Editing keeps the row's own port.
        window.dialog()->reject();
        window.JointEquipment()->setCurrentItem(window.JointEquipment()->topLevelItem(2));
        window.editDevice();
        QCOMPARE(window.dialog()->findChild<QComboBox *>(QStringLiteral("Combo_Port"))->currentText(),
            QStringLiteral("COM4"));
    }

    // A click in the service centre completes the number after its country code; a click in a
    // number field selects the whole number, so that typing replaces it.
    void clicksInTheDialogsFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("selected");
        QTest::newRow("centre +86") << "Text_SmsC"
                                    << "+86" << 3 << "";
        QTest::newRow("centre typed") << "Text_SmsC"
                                      << "+8613800100500" << 14 << "+8613800100500";
        QTest::newRow("limit") << "Text_Speed"
                               << "480" << 3 << "480";
        QTest::newRow("resend") << "Text_Resend"
                                << "12" << 2 << "12";
        QTest::newRow("reconnect") << "Text_Reconnect"
                                   << "3" << 1 << "3";
    }
    void clicksInTheDialogsFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, selected);
        ScriptedPrompt prompt;
        AAequipment dialog(prompt, QString());
        for (const char *box : { "Check_Speed", "Check_Resend", "Check_Reconnect" })
            dialog.findChild<QCheckBox *>(QLatin1String(box))->setChecked(true);
        dialog.show();
        auto *edit = dialog.findChild<QLineEdit *>(field);
        edit->setText(text);
        edit->setCursorPosition(0);
        // Left of the text, where a plain line edit would put the caret at 0.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), cursor);
        QCOMPARE(edit->selectedText(), selected);
    }

    void dialogLayout()
    {
        // Its window sits in a corner; the dialog still comes up in the middle of the screen.
        QWidget owner;
        owner.setGeometry(10, 10, 300, 200);
        owner.show();
        ScriptedPrompt prompt;
        AAequipment dialog(prompt, QString(), &owner);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect screen = dialog.screen()->availableGeometry();
        QVERIFY2(
            (dialog.frameGeometry().center() - screen.center()).manhattanLength() <= 2, "not centred on the screen");

        // The number sits inside its caption's bracket: text before, the box, text after, one row.
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("Check_Speed"));
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("Text_Speed"));
        QLabel *after = nullptr;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("条/小时”]"))
                after = label;
        QVERIFY(after);
        QVERIFY(box->text().endsWith(QStringLiteral("[限制为“")));
        const auto inDialog = [&](QWidget *w) { return QRect(w->mapTo(&dialog, QPoint()), w->size()); };
        QVERIFY(inDialog(box).right() < inDialog(field).left());
        QVERIFY(inDialog(field).right() < inDialog(after).left());
        QVERIFY(inDialog(field).top() <= inDialog(box).center().y()
            && inDialog(box).center().y() <= inDialog(field).bottom());
        QVERIFY(inDialog(field).top() <= inDialog(after).center().y()
            && inDialog(after).center().y() <= inDialog(field).bottom());
    }

    void windowPlacementAndColumns()
    {
        ShellFixture f;
        writeDevices(f, { QStringLiteral("COM12") });
        FrmMain main(f.context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        EngineThread engine(setupFor(f));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        QTRY_COMPARE(window.JointEquipment()->topLevelItemCount(), 1);
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QRect screen = window.screen()->availableGeometry();
        QVERIFY2(screen.contains(window.frameGeometry()), "the window reaches past the screen");
        for (QWidget *bar :
            { static_cast<QWidget *>(main.menuBar()), main.findChild<QWidget *>(QStringLiteral("VTBar")) }) {
            const QRect menus(bar->mapToGlobal(QPoint()), bar->size());
            QVERIFY2(!window.frameGeometry().intersects(menus), qPrintable(bar->objectName()));
        }

        // At the default size every column shows all of its caption: no scroll bar hides one.
        QTreeWidget *list = window.JointEquipment();
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        for (int column = 0; column < Frm_Connect_Set::ColumnCount; ++column) {
            if (column != Frm_Connect_Set::StateColumn)
                QVERIFY2(list->columnWidth(column) >= list->header()->sectionSizeHint(column),
                    qPrintable(QString::number(column)));
        }
        const int centre = list->columnWidth(Frm_Connect_Set::CentreColumn);
        QVERIFY(centre >= list->fontMetrics().horizontalAdvance(QStringLiteral("+8613800100500")));
        window.unloadForExit();
    }

    // After "连接所有设备" the rows, the window's panels and the main window's device panel describe
    // the same moment: every row checked (connecting, then connected), and the count saying so.
    void connectAllRowsCountsAndPanelsAgree()
    {
        ShellFixture f;
        writeDevices(f, { QStringLiteral("COM1"), QStringLiteral("COM2") });
        FrmMain main(f.context);
        SimulatedPorts ports;
        EngineThread engine(setupFor(f, ports.factory()));
        engine.launch();
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        QTreeWidget *list = window.JointEquipment();

        auto rowsSay = [&](Qt::CheckState check, const QStringList &states) {
            if (list->topLevelItemCount() != 2)
                return false;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (list->topLevelItem(i)->checkState(0) != check
                    || !states.contains(list->topLevelItem(i)->text(Frm_Connect_Set::StateColumn)))
                    return false;
            }
            return true;
        };
        const QStringList connecting { DeviceManager::ConnectingText, SmsSDK::ConnectedText };
        QTRY_COMPARE(list->topLevelItemCount(), 2);
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(button(&window, "VsN_Connect_Set"), Qt::LeftButton);
            QTRY_VERIFY(rowsSay(Qt::Checked, connecting) && window.panelText(2) == QStringLiteral("已连接设备：2"));
            QCOMPARE(window.panelText(3), QStringLiteral("未连接设备：0"));
            QTRY_VERIFY(rowsSay(Qt::Checked, { SmsSDK::ConnectedText }));
            QTRY_COMPARE(main.statusText(4), SmsSDK::ConnectedText);
            QTest::mouseClick(button(&window, "VsN_Cut_Set"), Qt::LeftButton);
            QTRY_VERIFY(rowsSay(Qt::Unchecked, { SmsSDK::DisconnectedText }));
            QTRY_COMPARE(window.panelText(2), QStringLiteral("已连接设备：0"));
            QCOMPARE(main.statusText(4), SmsSDK::DisconnectedText);
        }
        window.unloadForExit();
    }

    // The text about a received message is the inbox's: in another folder that folder's own status
    // text stays.
    void receivedMessageStatusOnlyInTheInbox_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<bool>("shown");
        QTest::newRow("inbox") << int(MessageCodes::Inbox) << true;
        QTest::newRow("pending") << int(MessageCodes::Pending) << false;
        QTest::newRow("queue") << int(MessageCodes::Queue) << false;
        QTest::newRow("sent") << int(MessageCodes::Sent) << false;
    }
    void receivedMessageStatusOnlyInTheInbox()
    {
        QFETCH(int, folder);
        QFETCH(bool, shown);
        ShellFixture f;
        writeDevices(f, { QStringLiteral("COM3") });
        f.addReceived(QStringLiteral("13900000000"), QString(), QStringLiteral("早"), QDateTime::currentDateTime());
        FrmMain main(f.context);
        SimulatedPorts ports;
        EngineThread engine(setupFor(f, ports.factory()));
        engine.launch();
        MainWindowFeed feed(engine, main, f.context);
        Frm_Connect_Set window(f.context, main, engine);
        window.loadHidden();
        engine.connectAll();
        QTRY_VERIFY(engine.devices().entry(1) && engine.devices().entry(1)->state == SmsSDK::ConnectedText);

        main.Load_SMS(folder);
        const QString before = main.statusText(2);
        const int rows = main.listModel()->rowCount();
        // The modem lives in the engine thread, with the driver on its line.
        engine.post([&ports](SendingEngine &) {
            ports.modem(0)->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "在吗？" } });
        });
        MessageStore store(f.db);
        QTRY_COMPARE(store.folderCounts().unreadInbox, 2);
        roundTrip(engine);
        const QString received = QStringLiteral("连接COM3设备：收到来自“13800138000”的短信息");
        QCOMPARE(main.statusText(2), shown ? received : before);
        QCOMPARE(main.listModel()->rowCount(), shown ? rows + 1 : rows);
        window.unloadForExit();
    }

    // The engine's one-second work counts the folders for the window; the window's own timer then
    // stops counting, and what the engine counted shows.
    void folderCountsComeFromTheEngine()
    {
        ShellFixture f;
        FrmMain main(f.context);
        EngineThread engine(setupFor(f));
        engine.launch();
        MainWindowFeed feed(engine, main, f.context);
        auto tick = [&engine] { engine.post([](SendingEngine &e) { e.tick(); }); };
        f.addOutgoing(MessageCodes::Pending, 4, QStringLiteral("p"), QDateTime::currentDateTime());
        tick();
        QTRY_COMPARE(main.TreeSMS()->node(MessageCodes::Pending)->text(0), QStringLiteral("待发送短信 (1)"));

        // A row the engine has not counted yet stays uncounted by the window's timer.
        f.addOutgoing(MessageCodes::Pending, 4, QStringLiteral("q"), QDateTime::currentDateTime());
        main.timerEveryTick();
        QCOMPARE(main.TreeSMS()->node(MessageCodes::Pending)->text(0), QStringLiteral("待发送短信 (1)"));
        tick();
        QTRY_COMPARE(main.TreeSMS()->node(MessageCodes::Pending)->text(0), QStringLiteral("待发送短信 (2)"));
    }

    // Another program holds the database's write lock (a backup tool, a second program on the
    // file) while the engine sends: the engine's statements wait for it in the engine's thread, and
    // the main window, wired as the program wires it, goes on answering. The lock of a whole
    // database is SQLite's (PostgreSQL locks rows), and the window tests run on SQLite only.
    void windowAnswersWhileAnotherProgramHoldsTheLock()
    {
        MainFixture f;
        writeDevices(f, { QStringLiteral("COM1") });
        for (const char *text : { "一", "二" })
            f.addReceived(
                QStringLiteral("13900000000"), QString(), QString::fromUtf8(text), QDateTime::currentDateTime());
        SimulatedPorts ports;
        EngineThread engine(setupFor(f, ports.factory()));
        engine.launch();
        f.main = std::make_unique<FrmMain>(f.context);
        FrmMain &main = *f.main;
        MainWindowFeed feed(engine, main, f.context);
        Frm_Connect_Set window(f.context, main, engine);
        main.setDeviceWindow(&window);
        main.resize(1100, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        f.login(QStringLiteral("系统管理员"));
        QTRY_VERIFY(engine.isStarted());
        engine.connectAll();
        QTRY_VERIFY(engine.devices().entry(1) && engine.devices().entry(1)->state == SmsSDK::ConnectedText);
        f.addOutgoing(MessageCodes::Queue, MessageCodes::Ordinary, QStringLiteral("群发"), QDateTime::currentDateTime(),
            3, f.session.User_ID);

        QString error;
        QSqlDatabase lock = Database::openConfigured(f.context.folder, &error, QStringLiteral("lock"));
        QVERIFY2(lock.isOpen(), qPrintable(error));
        QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Besides the engine's own work, a write of the engine's that keeps waiting for the lock
        // for as long as it is held, so that the checks below surely run while the engine waits.
        std::atomic<bool> holding = true, waiting = false, waited = false;
        engine.post([&](SendingEngine &) {
            QSqlQuery write(QSqlDatabase::database(QStringLiteral("engine")));
            waiting = true;
            // Bounded, so that an engine that ran in the window's thread fails the test instead
            // of hanging it.
            for (int attempt = 0; holding && attempt < 6; ++attempt)
                write.exec(QStringLiteral("DELETE FROM SJNote WHERE ID = -1"));
            waited = true;
        });
        QTRY_VERIFY(waiting);

        int fired = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, &timer, [&fired] { ++fired; });
        timer.start();
        MessageListView *list = main.ListSMS();
        QCOMPARE(main.listModel()->rowCount(), 2);
        list->setCurrentIndex(main.listModel()->index(0, 0));
        // Through the event queue, as a key the user presses reaches the window.
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
        QTRY_COMPARE(list->currentIndex().row(), 1);
        QTRY_VERIFY(fired >= 3);
        QVERIFY2(!waited, "the engine got past the lock before the window was checked");

        holding = false;
        QVERIFY(QSqlQuery(lock).exec(QStringLiteral("ROLLBACK")));
        lock = QSqlDatabase();
        Database::close(QStringLiteral("lock"));
        QTRY_VERIFY(waited);
        // Nothing was lost meanwhile: the queued message goes out once the lock is gone.
        QTRY_COMPARE_WITH_TIMEOUT(MessageStore(f.db).folderCounts().queue, 0, 30000);
    }

    // A delivery report shows in the sent folder on view at once; the first one of the database
    // brings the folder its delivery column.
    void deliveryReportsReachTheSentFolder()
    {
        ShellFixture f;
        FrmMain main(f.context);
        EngineThread engine(setupFor(f));
        MainWindowFeed feed(engine, main, f.context);
        const qint64 id = f.addOutgoing(
            MessageCodes::Sent, 4, QStringLiteral("s"), QDateTime::currentDateTime(), 2, f.session.User_ID);
        main.Load_SMS(MessageCodes::Sent);
        ListSmsModel *model = main.listModel();
        QCOMPARE(model->sectionOf(FolderModel::DeliveryColumn), -1);

        auto report = [&](const QString &sql) {
            QVERIFY(QSqlQuery(f.db).exec(sql));
            emit engine.deliveryReported(id);
        };
        auto shown
            = [&] { return model->data(model->index(0, model->sectionOf(FolderModel::DeliveryColumn))).toString(); };
        report(QStringLiteral("INSERT INTO SMS_Report_Ref (Ref_Port, Ref_No, NUM_ID, Sent_Time)"
                              " SELECT 3, ID, ID, '2026-12-13 10:00:00' FROM NUM_INFO"));
        report(QStringLiteral("UPDATE NUM_INFO SET Report_State=1"));
        QCOMPARE(shown(), QStringLiteral("0/2"));
        report(QStringLiteral("UPDATE NUM_INFO SET Report_State=2 WHERE ID=(SELECT MIN(ID) FROM NUM_INFO)"));
        QCOMPARE(shown(), QStringLiteral("1/2"));
    }
};

QTEST_MAIN(TestDeviceWindow)
#include "tst_devicewindow.moc"
