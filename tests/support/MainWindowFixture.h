#pragma once

#include "ShellFixture.h"
#include "gui/shell/DeviceWindowHook.h"
#include "gui/shell/FolderTree.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/Frm_login.h"
#include "gui/shell/MessageEditorHook.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

// The device window as the main window sees it: counts what it was asked, and records the stops
// handed to the dispatcher.
class FakeDevices final : public DeviceWindowHook
{
public:
    int loaded = 0, shown = 0, cut = 0, unloaded = 0;
    void loadHidden() override { ++loaded; }
    void showWindow() override { ++shown; }
    void cutAll() override { ++cut; }
    void unloadForExit() override { ++unloaded; }
    int connectedCount() const override { return connected; }
    void requestStop(qint64 messageId) override { stops << messageId; }
    int connected = 0;
    QList<qint64> stops;
};

// The message editor as the main window sees it: records each opening as "Mode:ID[,ID…]".
class FakeEditor final : public MessageEditorHook
{
public:
    QStringList opened;
    void openEditor(Mode mode, qint64 messageId) override
    {
        static const char *const names[] = { "New", "Open", "Reply", "Forward" };
        opened << QStringLiteral("%1:%2").arg(QLatin1String(names[int(mode)])).arg(messageId);
    }
    void openReply(const QList<qint64> &messageIds) override
    {
        QStringList ids;
        for (qint64 id : messageIds)
            ids << QString::number(id);
        opened << QStringLiteral("Reply:") + ids.join(QLatin1Char(','));
    }
};

// The main window on a fresh data folder, opened and logged in as the tests need.
struct MainFixture : ShellFixture
{
    FakeDevices devices;
    std::unique_ptr<FrmMain> main;

    void open()
    {
        main = std::make_unique<FrmMain>(context);
        main->setDeviceWindow(&devices);
        main->resize(1100, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }

    // Answers the login window the main window is about to show: the operator and password, or a
    // cancel when `name` is empty. A login that fails is cancelled so that the test never hangs.
    void answerLogin(const QString &name, const QString &password = QString())
    {
        Frm_login *login = main->loginWindow();
        QTimer::singleShot(0, login, [login, name, password] {
            if (name.isEmpty()) {
                login->VsN_Close()->click();
                return;
            }
            login->User()->setCurrentIndex(login->User()->findText(name));
            login->mima()->setText(password);
            login->EnterOK()->click();
            if (login->isVisible())
                login->reject();
        });
    }
    void login(const QString &name, const QString &password = QString())
    {
        answerLogin(name, password);
        main->quitTimerTick();
    }

    void chooseFolder(int folder)
    {
        FolderTree *tree = main->TreeSMS();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->node(folder)).center());
    }
    QAction *action(const QString &name) const { return main->findChild<QAction *>(name); }
    QString status() const { return main->statusText(2); }
};
