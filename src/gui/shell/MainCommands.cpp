#include "MainCommands.h"

#include "AboutBox.h"
#include "DeviceWindowHook.h"
#include "FrmMain.h"
#include "Frm_MIMA.h"
#include "Frm_SYSTEM.h"
#include "Frm_User.h"
#include "Prompt.h"
#include "RightCheck.h"
#include "ShellContext.h"
#include "core/shell/OperatorSession.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The maker's pages behind the help menu, in menu order.
const char *const kWebPages[][2] = {
    { "常见问题(&F)...", "https://www.morvica.example/faq" },
    { "软件演示教程(&V)...", "https://www.morvica.example/tutorial" },
    { "在线客户服务(&C)...", "https://www.morvica.example/service" },
    { "软件介绍(&I)...", "https://www.morvica.example/product" },
    { "官方网站(&W)...", "https://www.morvica.example/" },
    { "用户论坛(&B)...", "https://bbs.morvica.example/" },
    { "在线升级(&U)...", "https://www.morvica.example/update" },
};
const char *const kSupportMail = "mailto:support@morvica.example";
} // namespace

MainCommands::MainCommands(FrmMain &main, ShellContext &context)
    : QObject(&main)
    , m_main(main)
    , m_context(context)
{
}

bool MainCommands::allowed(Right right)
{
    return RightCheck::allowed(*m_context.session, *m_context.prompt, &m_main, right);
}

void MainCommands::notProvided()
{
    m_main.notProvided();
}

QStringList MainCommands::webPageCaptions()
{
    QStringList captions;
    for (const auto &page : kWebPages)
        captions << QString::fromUtf8(page[0]);
    return captions;
}

// --- Message commands: filled by the folder commands and the editor ----------------------------

void MainCommands::openMessage()
{
    notProvided();
}

void MainCommands::newMessage()
{
    notProvided();
}

void MainCommands::replyMessage()
{
    if (allowed(Right::Send_Snote_OR))
        notProvided();
}

void MainCommands::forwardMessage()
{
    if (allowed(Right::Send_Snote_OR))
        notProvided();
}

void MainCommands::sendSelected()
{
    if (allowed(Right::Send_Snote_OR))
        notProvided();
}

void MainCommands::sendAllPending()
{
    if (allowed(Right::Send_Snote_OR))
        notProvided();
}

void MainCommands::stopSelected()
{
    if (allowed(Right::Send_Snote_OR))
        notProvided();
}

void MainCommands::stopAllQueued()
{
    if (allowed(Right::Send_Snote_OR))
        notProvided();
}

void MainCommands::deleteMessages()
{
    if (allowed(Right::Del_Snote_OR))
        notProvided();
}

void MainCommands::restoreMessages()
{
    notProvided();
}

void MainCommands::markUnread()
{
    notProvided();
}

void MainCommands::markRead()
{
    notProvided();
}

void MainCommands::markReplied()
{
    notProvided();
}

void MainCommands::callSender()
{
    notProvided();
}

void MainCommands::addSenderToContacts()
{
    if (allowed(Right::Linker_Add_OR))
        notProvided();
}

void MainCommands::checkSenderIdentity()
{
    notProvided();
}

void MainCommands::senderLocation()
{
    notProvided();
}

void MainCommands::exportInbox()
{
    if (allowed(Right::Linker_Print_OR))
        notProvided();
}

void MainCommands::printInbox()
{
    if (allowed(Right::Linker_Print_OR))
        notProvided();
}

// --- Devices ------------------------------------------------------------------------------------

void MainCommands::showDeviceWindow()
{
    if (DeviceWindowHook *devices = m_main.deviceWindow())
        devices->showWindow();
    else
        notProvided();
}

// --- Contacts: filled by the address book ------------------------------------------------------

void MainCommands::addressBook()
{
    notProvided();
}

void MainCommands::findContact()
{
    notProvided();
}

void MainCommands::newContact()
{
    if (allowed(Right::Linker_Add_OR))
        notProvided();
}

void MainCommands::birthdayGreetings()
{
    if (allowed(Right::Brithdaty_Auto_OR))
        notProvided();
}

void MainCommands::showPreparedEditor()
{
    notProvided();
}

// --- Memos: filled by the memo window ----------------------------------------------------------

void MainCommands::pendingMemos()
{
    notProvided();
}

void MainCommands::pastMemos()
{
    notProvided();
}

void MainCommands::newMemo()
{
    notProvided();
}

void MainCommands::perpetualCalendar()
{
    notProvided();
}

void MainCommands::showMemoWindow()
{
    notProvided();
}

// --- Other tools ---------------------------------------------------------------------------------

void MainCommands::phrases()
{
    notProvided();
}

void MainCommands::dialContact()
{
    notProvided();
}

void MainCommands::numberLocation()
{
    notProvided();
}

void MainCommands::autoReply()
{
    if (allowed(Right::Snote_Auto_OR))
        notProvided();
}

void MainCommands::calculator()
{
    for (const char *program : { "gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc" }) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    m_context.prompt->information(&m_main, QStringLiteral("本机没有找到计算器程序。"));
}

// --- System --------------------------------------------------------------------------------------

void MainCommands::lockSystem()
{
    m_main.lock();
}

void MainCommands::changePassword()
{
    Frm_MIMA dialog(m_context, &m_main);
    dialog.exec();
}

void MainCommands::operators()
{
    if (!allowed(Right::SuperUser))
        return;
    Frm_User dialog(m_context, &m_main);
    dialog.exec();
}

void MainCommands::backupDatabase()
{
    if (allowed(Right::Shuju_BJH))
        notProvided();
}

void MainCommands::restoreDatabase()
{
    if (allowed(Right::Shuju_BJH))
        notProvided();
}

void MainCommands::compactDatabase()
{
    if (allowed(Right::Shuju_YJX))
        notProvided();
}

void MainCommands::systemSettings()
{
    Frm_SYSTEM dialog(m_context, &m_main);
    dialog.exec();
}

// --- Help ----------------------------------------------------------------------------------------

QString MainCommands::missingHelpText(const QString &file)
{
    return QStringLiteral("帮助文件 %1 不存在，请重新安装本程序。").arg(file);
}

QString MainCommands::noProgramText(const QString &what)
{
    return QStringLiteral("本机没有找到可以打开 %1 的程序。").arg(what);
}

void MainCommands::openWithDesktop(const QUrl &url, const QString &what)
{
    const bool opened = m_context.openUrl ? m_context.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        m_context.prompt->information(&m_main, noProgramText(what));
}

void MainCommands::helpFile()
{
    const QString file = m_context.folder.filePath(QStringLiteral("help/index.html"));
    // A missing file and a missing browser are different troubles with different remedies.
    if (!QFileInfo(file).isFile()) {
        m_context.prompt->information(&m_main, missingHelpText(file));
        return;
    }
    openWithDesktop(QUrl::fromLocalFile(file), file);
}

void MainCommands::openWebPage(int page)
{
    if (page < 0 || page >= int(std::size(kWebPages)))
        return;
    const QString address = QString::fromLatin1(kWebPages[page][1]);
    openWithDesktop(QUrl(address), address);
}

void MainCommands::technicalSupport()
{
    const QUrl mail(QString::fromLatin1(kSupportMail));
    openWithDesktop(mail, mail.toString());
}

void MainCommands::about()
{
    AboutBox box(&m_main);
    box.exec();
}

void MainCommands::launch(SideBar::Page page, int button)
{
    using Command = void (MainCommands::*)();
    // One row per launcher page (通信管理, 事务管理, 附加功能), in the order of its captions.
    static constexpr Command commands[3][4] = {
        { &MainCommands::addressBook, &MainCommands::findContact, &MainCommands::newContact,
            &MainCommands::birthdayGreetings },
        { &MainCommands::pendingMemos, &MainCommands::pastMemos, &MainCommands::newMemo,
            &MainCommands::perpetualCalendar },
        { &MainCommands::phrases, &MainCommands::numberLocation, &MainCommands::dialContact, &MainCommands::autoReply },
    };
    const int row = int(page) - int(SideBar::Contacts);
    if (row >= 0 && row < 3 && button >= 0 && button < 4)
        (this->*commands[row][button])();
}
