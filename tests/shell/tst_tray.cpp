/*
 * Checks the tray icon's context menu and notifications against a main window opened by
 * MainFixture. The menu must have a fixed layout, enable its command entries only when the window
 * could run them, and restore a hidden or minimised window. Message arrivals and memo reminders
 * must reach the user one way or another. Each test builds its own fixture, opens the window,
 * usually logs in, then calls the TrayIcon directly. It checks the window state, the fixture's
 * prompt record, or a notifier lambda put in place of the desktop notification. Enabled states are
 * only meaningful after updateEntries, so enabledCommands calls it on every read.
 */
#include "MainWindowFixture.h"
#include "gui/shell/Frm_login.h"
#include "gui/shell/TrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

namespace {

// The entries that run commands, by object name; "显示主窗口" and "退出(&Q)" are not among them.
const QStringList kCommands { QStringLiteral("TP_New"), QStringLiteral("TP_SendAll"), QStringLiteral("TP_StopAll"),
    QStringLiteral("TP_TXB"), QStringLiteral("TP_NewLinker"), QStringLiteral("TP_Memos"), QStringLiteral("TP_NewMemo"),
    QStringLiteral("TP_Calendar") };

// Which command entries are enabled once the menu is about to open.
QStringList enabledCommands(TrayIcon *tray)
{
    // Refreshed on each call because enablement is expected to be settled only as the menu opens;
    // without it, isEnabled would report whatever the previous refresh left.
    tray->updateEntries();
    QStringList names;
    for (const QString &name : kCommands) {
        // An action that is not found counts as disabled rather than failing. kCommands order is
        // kept, so a fully enabled menu compares equal to kCommands itself.
        if (tray->menu()->findChild<QAction *>(name) && tray->menu()->findChild<QAction *>(name)->isEnabled())
            names << name;
    }
    return names;
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT
private slots:
    void menuHasEveryEntry()
    {
        MainFixture f;
        f.open();
        QStringList captions;
        // Separators become "-", so the comparison checks where they sit as well as every caption
        // and its order.
        for (QAction *action : f.main->tray()->menu()->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions,
            QStringList({ QStringLiteral("显示主窗口"), QStringLiteral("-"), QStringLiteral("新建短信息(&N)..."),
                QStringLiteral("-"), QStringLiteral("发送所有“待发送短信”(&S)"),
                QStringLiteral("停止发送所有“发送对列中”短信(&T)"), QStringLiteral("-"),
                QStringLiteral("通信簿(&C)..."), QStringLiteral("添加新联系人(&L)..."), QStringLiteral("-"),
                QStringLiteral("待办事务(&A)..."), QStringLiteral("新建备忘事务(&M)..."),
                QStringLiteral("万年历(&K)..."), QStringLiteral("-"), QStringLiteral("退出(&Q)") }));
        QCOMPARE(f.main->tray()->menu()->objectName(), QStringLiteral("TP"));
    }

    void commandsOnlyWhenTheWindowCouldRunThem()
    {
        MainFixture f;
        f.open();
        TrayIcon *tray = f.main->tray();
        // Before the login.
        QCOMPARE(enabledCommands(tray), QStringList());
        f.login(QStringLiteral("系统管理员"));
        // After login every command is enabled, in kCommands order.
        QCOMPARE(enabledCommands(tray), kCommands);

        // Under a modal dialog, and the exit with it.
        {
            QDialog dialog(f.main.get());
            dialog.setModal(true);
            dialog.show();
            // Confirms the dialog really is the active modal widget, since the disabling checked
            // next is expected to follow from that.
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            QCOMPARE(enabledCommands(tray), QStringList());
            // Quit is not in kCommands, so it is checked on its own; it too must be off while a
            // modal dialog is open.
            QVERIFY(!tray->menu()->findChild<QAction *>(QStringLiteral("TP_Quit"))->isEnabled());
            // A command chosen from a menu opened before the dialog does nothing either.
            tray->menu()->findChild<QAction *>(QStringLiteral("TP_TXB"))->setEnabled(true);
            // The entry is forced back on, as if the menu had been refreshed before the dialog
            // opened. The trigger must still do nothing: no prompt, and no not-yet-provided notice
            // in status field 2.
            tray->menu()->findChild<QAction *>(QStringLiteral("TP_TXB"))->trigger();
            QVERIFY(f.prompt.shown.isEmpty());
            QCOMPARE(f.main->statusText(2).contains(QStringLiteral("该功能尚未提供")), false);
        }
        // The dialog is destroyed at the end of the block above, so the entries return.
        QCOMPARE(enabledCommands(tray), kCommands);

        // Locked: while the login asks, and after it was cancelled with nobody logged in again.
        QStringList duringLogin { QStringLiteral("not asked") };
        // lock() is expected to wait inside the modal login window, so the check runs from a
        // zero-delay timer during that wait and then cancels the login. A timer that never fires
        // leaves "not asked", which fails the comparison.
        QTimer::singleShot(0, [&duringLogin, &f, tray] {
            duringLogin = enabledCommands(tray);
            f.main->loginWindow()->reject();
        });
        f.main->lock();
        QCOMPARE(duringLogin, QStringList());
        QVERIFY(f.main->isLocked());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(enabledCommands(tray), QStringList());
        // commandsAllowed is asked directly too, not only through the refreshed entries.
        QVERIFY(!tray->commandsAllowed());
        f.main->setExitMark(false);
    }

    void clickBringsBackOnlyAMinimisedWindow()
    {
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.main->showNormal();
        // The state of a normally shown window is recorded; bringBack must leave it unchanged.
        const Qt::WindowStates shown = f.main->windowState();
        f.main->tray()->bringBack();
        QCOMPARE(f.main->windowState(), shown);

        f.main->hide();
        // A hidden window comes back visible and maximised, not in the normal state it had before.
        f.main->tray()->bringBack();
        QVERIFY(f.main->isVisible());
        QVERIFY(f.main->windowState() & Qt::WindowMaximized);

        f.main->showMinimized();
        // The TP_Show entry takes the same path for a minimised window.
        f.main->tray()->menu()->findChild<QAction *>(QStringLiteral("TP_Show"))->trigger();
        QVERIFY(f.main->windowState() & Qt::WindowMaximized);
        QVERIFY(!(f.main->windowState() & Qt::WindowMinimized));
    }

    void arrivalNotifiedOnlyWhileTheWindowIsAway()
    {
        MainFixture f;
        // Stored before the window opens, so messageArrived can find it by this id.
        const qint64 id = f.addReceived(QStringLiteral("13912345678"), QStringLiteral("张三"), QStringLiteral("明天见"),
            QDateTime::currentDateTime());
        f.open();
        f.login(QStringLiteral("系统管理员"));
        QStringList shown;
        // The lambda replaces the desktop notification and records "title|text" so the test can
        // read what would be shown.
        f.main->tray()->setNotifier(
            [&shown](const QString &title, const QString &text) { shown << title + QLatin1Char('|') + text; });
        // The window is visible, so nothing is notified.
        f.main->tray()->messageArrived(id);
        QCOMPARE(shown, QStringList());
        f.main->hide();
        f.main->tray()->messageArrived(id);
        // The title carries the contact's name and number, and the body carries the message text.
        QCOMPARE(shown, QStringList { QStringLiteral("收到新短信息：张三（13912345678）|明天见") });
    }

    // A memo reminder is never dropped: a message over the window while it is shown, the
    // notification while it is away, a message again where the desktop has no notification area.
    void reminderShownWhetherOrNotTheWindowIs()
    {
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        TrayIcon *tray = f.main->tray();
        const QString text = QStringLiteral("2026-12-13 17:43:00 回访");
        // With the window shown and no notifier, the reminder goes to the prompt as an information
        // message.
        tray->remind(QStringLiteral("备忘提醒"), text);
        QCOMPARE(f.prompt.shown.size(), 1);
        QCOMPARE(f.prompt.lastText(), text);
        QCOMPARE(int(f.prompt.lastIcon()), int(Prompt::Icon::Information));

        QStringList notified;
        tray->setNotifier(
            [&notified](const QString &title, const QString &body) { notified << title + QLatin1Char('|') + body; });
        // A notifier is set, but the window is still visible, so the prompt is used and the
        // notifier is not.
        tray->remind(QStringLiteral("备忘提醒"), text);
        QCOMPARE(f.prompt.shown.size(), 2);
        QCOMPARE(notified, QStringList());
        f.main->hide();
        // Hidden: the notifier alone is used, and the prompt count stays at 2.
        tray->remind(QStringLiteral("备忘提醒"), text);
        QCOMPARE(notified, QStringList { QStringLiteral("备忘提醒|") + text });
        QCOMPARE(f.prompt.shown.size(), 2);

        // Nowhere to notify (no tray here, no notifier): the message, once.
        tray->setNotifier({});
        // With no notifier, the reminder falls back to the prompt even though the window is
        // hidden.
        tray->remind(QStringLiteral("备忘提醒"), text);
        QCOMPARE(f.prompt.shown.size(), 3);
        QCOMPARE(notified.size(), 1);
    }

    void quitAsksTheExitQuestion()
    {
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // The exit question is answered "no" from the fixture's queue of answers.
        f.prompt.answers = { false };
        f.main->tray()->menu()->findChild<QAction *>(QStringLiteral("TP_Quit"))->trigger();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("确定要退出本系统吗?"));
        // Declining leaves the window open.
        QVERIFY(f.main->isVisible());
    }
};

// QTEST_MAIN builds a full QApplication, which the widgets and modal dialogs here need.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
