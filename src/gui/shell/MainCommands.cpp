/*
 * Carries out the main window's commands. Where a command needs a right, its method tests it
 * through RightCheck first. It then acts itself or hands off: to FolderCommands for the shown
 * folder's rows, to SenderCommands for the senders of received messages, or to a hook reached
 * through FrmMain or ShellContext (editor, device window, contacts, memos, numbers). When that
 * hook is absent, it calls notProvided instead. Backup and compaction run through maintain, which
 * puts a DatabaseMaintenance job on a separate database connection and turns its outcome into a
 * success or error prompt. A launcher table maps the side bar's buttons onto the same methods.
 */
#include "MainCommands.h"

#include "AboutBox.h"
#include "BackgroundWork.h"
#include "ContactsHook.h"
#include "DeviceWindowHook.h"
#include "FolderCommands.h"
#include "FrmMain.h"
#include "Frm_Beifen.h"
#include "Frm_MIMA.h"
#include "Frm_SYSTEM.h"
#include "Frm_See_Info.h"
#include "Frm_User.h"
#include "ListSmsModel.h"
#include "MemoHook.h"
#include "MessageEditorHook.h"
#include "MessageListView.h"
#include "NumbersHook.h"
#include "PrintPreview.h"
#include "Prompt.h"
#include "RightCheck.h"
#include "SenderCommands.h"
#include "ShellContext.h"
#include "SoundCues.h"
#include "core/base/SystemSettings.h"
#include "core/shell/DatabaseMaintenance.h"
#include "core/shell/OperatorSession.h"
#include "core/store/FolderQuery.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFailure.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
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

// m_sender is given *m_folder, so m_folder must be declared, and therefore built, before m_sender.
// Swapping the two members in the header would dereference m_folder before it exists.
MainCommands::MainCommands(FrmMain &main, ShellContext &context)
    : QObject(&main)
    , m_main(main)
    , m_context(context)
    , m_folder(std::make_unique<FolderCommands>(main, context))
    , m_sender(std::make_unique<SenderCommands>(main, context, *m_folder))
{
}

MainCommands::~MainCommands() = default;

bool MainCommands::allowed(Right right)
{
    // Both the context's session and its prompt are dereferenced, so both must be set before any
    // command runs.
    return RightCheck::allowed(*m_context.session, *m_context.prompt, &m_main, right);
}

void MainCommands::notProvided()
{
    m_main.notProvided();
}

QStringList MainCommands::webPageCaptions()
{
    // Only the captions leave this file. openWebPage reaches the addresses by index, so the menu's
    // order and the table's rows must match.
    QStringList captions;
    for (const auto &page : kWebPages)
        captions << QString::fromUtf8(page[0]);
    return captions;
}

// --- Message commands ----------------------------------------------------------------------------

int MainCommands::shownFolder() const
{
    return m_folder->shownFolder();
}

qint64 MainCommands::currentId() const
{
    return m_folder->currentId();
}

void MainCommands::play(const QString &sound)
{
    // Whether the sound is heard is left to SoundCues, which is given the AUTO_PLAY_WAVE setting
    // with it.
    m_context.sounds->play(sound, m_context.settings->AUTO_PLAY_WAVE);
}

void MainCommands::storeRefused(const MessageStore &store)
{
    // The store's last SQL error is turned into text for FolderCommands, which reports it together
    // with NotChanged.
    m_folder->storeRefused(StoreFailure::describe(store.lastSqlError()), NotChanged);
}

bool MainCommands::applyReadState(const QList<qint64> &ids, int readState)
{
    return m_folder->applyReadState(ids, readState);
}

PrintPreview *MainCommands::printPreview() const
{
    return m_sender->printPreview();
}

// Each command of the folder's rows and of the senders tests its right here.
void MainCommands::sendSelected()
{
    if (allowed(Right::Send_Snote_OR))
        m_folder->sendSelected();
}

void MainCommands::sendAllPending()
{
    if (allowed(Right::Send_Snote_OR))
        m_folder->sendAllPending();
}

void MainCommands::stopSelected()
{
    if (allowed(Right::Send_Snote_OR))
        m_folder->stopSelected();
}

void MainCommands::stopAllQueued()
{
    if (allowed(Right::Send_Snote_OR))
        m_folder->stopAllQueued();
}

void MainCommands::deleteMessages()
{
    if (allowed(Right::Del_Snote_OR))
        m_folder->deleteMessages();
}

void MainCommands::restoreMessages()
{
    m_folder->restoreMessages();
}

void MainCommands::markUnread()
{
    m_folder->markUnread();
}

void MainCommands::markRead()
{
    m_folder->markRead();
}

void MainCommands::markReplied()
{
    m_folder->markReplied();
}

void MainCommands::callSender()
{
    m_sender->callSender();
}

void MainCommands::addSenderToContacts()
{
    m_sender->addSenderToContacts();
}

void MainCommands::checkSenderIdentity()
{
    m_sender->checkSenderIdentity();
}

void MainCommands::senderLocation()
{
    m_sender->senderLocation();
}

void MainCommands::exportInbox()
{
    m_sender->exportInbox();
}

void MainCommands::printInbox()
{
    m_sender->printInbox();
}

Frm_See_Info *MainCommands::viewer()
{
    // Built on the first call; every later message is shown in this same dialog object.
    if (!m_viewer)
        m_viewer = new Frm_See_Info(m_context, m_main);
    return m_viewer;
}

void MainCommands::openMessage()
{
    const int folder = shownFolder();
    // A deleted or queued message is refused with a status text and the Muff cue. For example, the
    // Deleted folder shows DeletedCannotOpen.
    if (folder == FolderQuery::Deleted || folder == FolderQuery::Queue) {
        m_main.showStatus(folder == FolderQuery::Deleted ? DeletedCannotOpen : QueuedCannotOpen);
        play(SoundCues::Muff);
        return;
    }
    const qint64 id = currentId();
    // An id of 0 is taken as no current message, and then nothing happens.
    if (id == 0)
        return;
    if (folder == FolderQuery::Inbox) {
        const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(id));
        // An unread inbox message is marked read before it is shown. If the database refuses,
        // applyReadState has already told the operator and the viewer is not opened. A row that
        // has no data, or is already read, opens at once.
        if (data && data->readState == MessageCodes::Unread && !applyReadState({ id }, MessageCodes::Read))
            return;
        Frm_See_Info *see = viewer();
        see->showRow(m_main.listModel()->rowOfId(id));
        see->exec();
        return;
    }
    // Messages of every folder other than Deleted, Queue and Inbox open in the editor in Open
    // mode.
    if (MessageEditorHook *editor = m_main.messageEditor())
        editor->openEditor(MessageEditorHook::Mode::Open, id);
    else
        notProvided();
}

void MainCommands::newMessage()
{
    if (MessageEditorHook *editor = m_main.messageEditor())
        editor->openEditor(MessageEditorHook::Mode::New, 0);
    else
        notProvided();
}

void MainCommands::replyMessage()
{
    // The right is tested before the folder, so an operator without it sees the refusal even
    // outside the inbox. Reply works only in the inbox.
    if (!allowed(Right::Send_Snote_OR) || shownFolder() != FolderQuery::Inbox)
        return;
    // Reply takes the whole selection, whereas open and forward use only the current id.
    const QList<qint64> ids = m_folder->selectedIds();
    if (ids.isEmpty())
        return;
    if (MessageEditorHook *editor = m_main.messageEditor())
        editor->openReply(ids);
    else
        notProvided();
}

void MainCommands::forwardMessage()
{
    // Queued messages cannot be forwarded; every other folder, Deleted included, can.
    if (!allowed(Right::Send_Snote_OR) || shownFolder() == FolderQuery::Queue)
        return;
    const qint64 id = currentId();
    if (id == 0)
        return;
    MessageEditorHook *editor = m_main.messageEditor();
    if (!editor) {
        notProvided();
        return;
    }
    // The result of applyReadState is ignored here, so the editor still opens when the database
    // refuses the read mark.
    if (shownFolder() == FolderQuery::Inbox) {
        // Forwarding reads the messages; a replied one stays replied.
        QList<qint64> unread;
        // The selection can be wider than the one message forwarded. Every selected unread row is
        // marked, so three selected unread rows all become read even though only the current id is
        // forwarded.
        for (int row : m_main.ListSMS()->selectedRowNumbers()) {
            const std::optional<FolderRow> data = m_main.listModel()->rowAt(row);
            if (data && data->readState == MessageCodes::Unread)
                unread << data->id;
        }
        if (!unread.isEmpty())
            applyReadState(unread, MessageCodes::Read);
    }
    editor->openEditor(MessageEditorHook::Mode::Forward, id);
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
    if (ContactsHook *contacts = m_context.contacts)
        contacts->openAddressBook(&m_main, false);
    else
        notProvided();
}

void MainCommands::findContact()
{
    if (ContactsHook *contacts = m_context.contacts)
        contacts->openAddressBook(&m_main, true);
    else
        notProvided();
}

void MainCommands::newContact()
{
    if (!allowed(Right::Linker_Add_OR))
        return;
    if (ContactsHook *contacts = m_context.contacts)
        contacts->newContact(&m_main, QString());
    else
        notProvided();
}

void MainCommands::birthdayGreetings()
{
    if (allowed(Right::Brithdaty_Auto_OR))
        openSettings(MessageEditorHook::Settings::Birthday);
}

void MainCommands::openSettings(MessageEditorHook::Settings which)
{
    MessageEditorHook *editor = m_main.messageEditor();
    // A hook that exists but returns false from openSettings is reported the same way as a missing
    // hook.
    if (!editor || !editor->openSettings(which))
        notProvided();
}

void MainCommands::showPreparedEditor()
{
    notProvided();
}

// --- Memos: filled by the memo window ----------------------------------------------------------

void MainCommands::pendingMemos()
{
    openMemos(MemoHook::View::Pending);
}

void MainCommands::pastMemos()
{
    openMemos(MemoHook::View::Past);
}

void MainCommands::newMemo()
{
    if (m_context.memos)
        m_context.memos->newMemo(&m_main);
    else
        notProvided();
}

void MainCommands::perpetualCalendar()
{
    if (m_context.memos)
        m_context.memos->perpetualCalendar(&m_main);
    else
        notProvided();
}

void MainCommands::showMemoWindow()
{
    openMemos(MemoHook::View::All);
}

void MainCommands::openMemos(MemoHook::View view)
{
    if (m_context.memos)
        m_context.memos->openMemos(&m_main, view);
    else
        notProvided();
}

// --- Other tools ---------------------------------------------------------------------------------

void MainCommands::phrases()
{
    MessageEditorHook *editor = m_main.messageEditor();
    if (!editor || !editor->openPhrases())
        notProvided();
}

void MainCommands::dialContact()
{
    if (m_context.numbers)
        m_context.numbers->dial(&m_main, QString(), {});
    else
        notProvided();
}

void MainCommands::numberLocation()
{
    if (m_context.numbers)
        m_context.numbers->locateNumber(&m_main, QString());
    else
        notProvided();
}

void MainCommands::autoReply()
{
    if (allowed(Right::Snote_Auto_OR))
        openSettings(MessageEditorHook::Settings::AutoReply);
}

void MainCommands::calculator()
{
    // Tries the listed calculators in order and stops at the first one that is found and starts. A
    // program that is found but fails to start falls through to the next.
    for (const char *program : { "gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc" }) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    // Reached only when no listed program was both found and started.
    m_context.prompt->information(&m_main, QStringLiteral("本机没有找到计算器程序。"));
}

// --- System --------------------------------------------------------------------------------------

void MainCommands::lockSystem()
{
    m_main.lock();
}

void MainCommands::changePassword()
{
    // No right is tested for changing the password.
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

QString MainCommands::backupDoneText(const QString &file)
{
    return QStringLiteral(
        "数据库已备份完毕，并保存在“%1”，在使用过程中如果出现一些不正常的问题，可把该数据库恢复回来。")
        .arg(file);
}

QString MainCommands::compactDoneText(const QString &file)
{
    return QStringLiteral(
        "数据库已压缩完毕，原数据库被保存在“%1”，在使用过程中如果出现一些不正常的问题，请把该数据库恢复回来。")
        .arg(file);
}

void MainCommands::maintenanceFailed(const QString &doing, int code, const QString &error)
{
    // The code appears both in the text and in the title, and the error text follows on a line of
    // its own after CR LF.
    m_context.prompt->message(&m_main, QStringLiteral("%1时，发生%2错误！\r\n%3").arg(doing).arg(code).arg(error),
        Prompt::Icon::Error, QStringLiteral("发生错误：%1").arg(code));
}

bool MainCommands::refusedOnServer()
{
    // This check uses the context's own connection; no background work is started for it.
    const DatabaseMaintenance maintenance(m_context.db, m_context.folder);
    if (!maintenance.onServer())
        return false;
    m_context.prompt->information(&m_main, maintenance.serverText());
    return true;
}

DatabaseMaintenance::Outcome MainCommands::maintain(
    const QString &text, const std::function<DatabaseMaintenance::Outcome(DatabaseMaintenance &)> &job)
{
    // Copying a large database takes a while: it runs on a connection of its own away from the
    // window, which keeps painting under the progress window.
    DatabaseMaintenance::Outcome outcome;
    // outcome is captured by reference and returned once runOnDatabase returns, so this relies on
    // the job having finished by then. When the separate connection did not open, only the error
    // is set and the rest of outcome keeps its default values.
    BackgroundWork::runOnDatabase(&m_main, text, m_context.folder, [&](QSqlDatabase db, const QString &openError) {
        if (!db.isOpen()) {
            outcome.error = openError;
            return;
        }
        DatabaseMaintenance maintenance(db, m_context.folder);
        outcome = job(maintenance);
    });
    return outcome;
}

void MainCommands::backupDatabase()
{
    // The right is tested first, so an operator without it never sees the server text. On a
    // server, the command stops after showing that text.
    if (!allowed(Right::Shuju_BJH) || refusedOnServer())
        return;
    const DatabaseMaintenance::Outcome outcome
        = maintain(QStringLiteral("请稍候，正在备份数据库中……"), [](DatabaseMaintenance &m) { return m.backup(); });
    if (outcome.ok)
        m_context.prompt->information(&m_main, backupDoneText(outcome.file));
    else
        maintenanceFailed(QStringLiteral("备份数据库"), outcome.code, outcome.error);
}

void MainCommands::restoreDatabase()
{
    if (!allowed(Right::Shuju_BJH) || refusedOnServer())
        return;
    // Restoring is refused while devices are busy, before any dialog appears.
    if (Frm_Beifen::devicesBusy(m_main.deviceWindow())) {
        m_context.prompt->warning(&m_main, Frm_Beifen::DevicesBusyText);
        return;
    }
    Frm_Beifen dialog(m_context, m_main.deviceWindow(), &m_main);
    dialog.Label3()->setText(QStringLiteral("数据库恢复设置"));
    // A cancelled dialog leaves the session and the shown data as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Nothing shown may refer to rows of the data that is gone; an operator whom the restored
    // data does not know logs in again.
    if (!DatabaseMaintenance(m_context.db, m_context.folder).reloadOperator(*m_context.session)) {
        // Locking sends the operator back to log in. databaseReplaced is not called on this path.
        m_main.lock();
        return;
    }
    m_main.databaseReplaced();
}

void MainCommands::compactDatabase()
{
    // Compaction tests its own right, Shuju_YJX, while backup and restore share Shuju_BJH.
    if (!allowed(Right::Shuju_YJX) || refusedOnServer())
        return;
    const DatabaseMaintenance::Outcome outcome
        = maintain(QStringLiteral("请稍候，正在压缩数据库中……"), [](DatabaseMaintenance &m) { return m.compact(); });
    if (outcome.ok)
        m_context.prompt->information(&m_main, compactDoneText(outcome.file));
    else
        maintenanceFailed(QStringLiteral("压缩数据库"), outcome.code, outcome.error);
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
    // A false result from openLink is taken to mean that no program opened the target, and only
    // then is the operator told.
    const bool opened = m_context.openLink(url);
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
    // An index outside the table does nothing. With seven pages, both 7 and -1 are ignored.
    if (page < 0 || page >= int(std::size(kWebPages)))
        return;
    const QString address = QString::fromLatin1(kWebPages[page][1]);
    openWithDesktop(QUrl(address), address);
}

void MainCommands::technicalSupport()
{
    // If nothing opens the mail address, it is shown back to the operator in its URL form.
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
    // The row is the page's distance from SideBar::Contacts, so the three launcher pages must
    // directly follow Contacts in SideBar::Page, in table order. For example, Contacts with button
    // 2 runs newContact, and the next page with button 0 runs pendingMemos. Any other page or
    // button does nothing.
    const int row = int(page) - int(SideBar::Contacts);
    if (row >= 0 && row < 3 && button >= 0 && button < 4)
        (this->*commands[row][button])();
}
