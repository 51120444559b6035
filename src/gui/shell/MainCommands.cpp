#include "MainCommands.h"

#include "AboutBox.h"
#include "BackgroundWork.h"
#include "ContactsHook.h"
#include "DeviceWindowHook.h"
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
#include "ShellContext.h"
#include "SoundCues.h"
#include "core/base/SystemSettings.h"
#include "core/compose/InboxExport.h"
#include "core/shell/DatabaseMaintenance.h"
#include "core/shell/InboxPrint.h"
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

// --- Message commands ----------------------------------------------------------------------------

int MainCommands::shownFolder() const
{
    return m_main.shownFolder();
}

QList<qint64> MainCommands::selectedIds() const
{
    QList<qint64> ids;
    for (int row : m_main.ListSMS()->selectedRowNumbers())
        ids << m_main.listModel()->idAt(row);
    return ids;
}

qint64 MainCommands::currentId() const
{
    const QList<int> rows = m_main.ListSMS()->selectedRowNumbers();
    if (rows.isEmpty())
        return 0;
    const int current = m_main.ListSMS()->currentIndex().row();
    return m_main.listModel()->idAt(rows.contains(current) ? current : rows.first());
}

QString MainCommands::senderNumber(int row) const
{
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(row);
    return data ? data->firstNumber : QString();
}

void MainCommands::play(const QString &sound)
{
    m_context.sounds->play(sound, m_context.settings->AUTO_PLAY_WAVE);
}

QString MainCommands::refusedText(const QString &why)
{
    return QStringLiteral("数据库未能完成该操作，短信息没有改变：%1").arg(why);
}

QString MainCommands::identityResultText(int found)
{
    return QStringLiteral("检查完毕，共找到%1人").arg(found);
}

void MainCommands::storeRefused(const MessageStore &store)
{
    m_context.prompt->warning(&m_main, refusedText(StoreFailure::describe(store.lastSqlError())));
}

void MainCommands::removeRows(const QList<qint64> &ids)
{
    ListSmsModel *model = m_main.listModel();
    int place = model->lastRowOf(ids);
    if (place >= 0)
        place -= int(ids.size()) - 1;
    m_main.removeMessageRows(ids);
    m_main.recountFolders();
    const int rows = model->rowCount();
    if (rows == 0 || place < 0)
        m_main.showMessageRow(-1);
    else
        m_main.showMessageRow(qMin(place, rows - 1));
}

Frm_See_Info *MainCommands::viewer()
{
    if (!m_viewer)
        m_viewer = new Frm_See_Info(m_context, m_main);
    return m_viewer;
}

void MainCommands::openMessage()
{
    const int folder = shownFolder();
    if (folder == FolderQuery::Deleted || folder == FolderQuery::Queue) {
        m_main.showStatus(folder == FolderQuery::Deleted ? DeletedCannotOpen : QueuedCannotOpen);
        play(SoundCues::Muff);
        return;
    }
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (folder == FolderQuery::Inbox) {
        const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(id));
        if (data && data->readState == MessageCodes::Unread && !applyReadState({ id }, MessageCodes::Read))
            return;
        Frm_See_Info *see = viewer();
        see->showRow(m_main.listModel()->rowOfId(id));
        see->exec();
        return;
    }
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
    if (!allowed(Right::Send_Snote_OR) || shownFolder() != FolderQuery::Inbox)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    if (MessageEditorHook *editor = m_main.messageEditor())
        editor->openReply(ids);
    else
        notProvided();
}

void MainCommands::forwardMessage()
{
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
    if (shownFolder() == FolderQuery::Inbox) {
        // Forwarding reads the messages; a replied one stays replied.
        QList<qint64> unread;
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

void MainCommands::moveSelected(int from, int to)
{
    if (shownFolder() != from)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    MessageStore store(m_context.db);
    const MessageStore::Changed moved = store.moveFolder(ids, from, to);
    if (!moved) {
        storeRefused(store);
        return;
    }
    removeRows(*moved);
}

void MainCommands::moveAll(int from, int to)
{
    MessageStore store(m_context.db);
    const MessageStore::Changed moved = store.moveAllInFolder(from, to, m_context.session->listFilter());
    if (!moved) {
        storeRefused(store);
        return;
    }
    if (moved->isEmpty())
        return;
    const int shown = shownFolder();
    if (shown == from)
        removeRows(*moved);
    else if (shown == to)
        m_main.Load_SMS(to);
    m_main.recountFolders();
}

void MainCommands::sendSelected()
{
    if (!allowed(Right::Send_Snote_OR))
        return;
    if (shownFolder() == FolderQuery::Pending && m_main.listModel()->rowCount() == 0) {
        m_context.prompt->warning(&m_main, NoPending);
        return;
    }
    moveSelected(FolderQuery::Pending, FolderQuery::Queue);
}

void MainCommands::sendAllPending()
{
    if (allowed(Right::Send_Snote_OR))
        moveAll(FolderQuery::Pending, FolderQuery::Queue);
}

void MainCommands::stopSelected()
{
    if (!allowed(Right::Send_Snote_OR) || shownFolder() != FolderQuery::Queue)
        return;
    if (m_main.listModel()->rowCount() == 0) {
        m_context.prompt->warning(&m_main, NoQueued);
        return;
    }
    DeviceWindowHook *devices = m_main.deviceWindow();
    if (devices && devices->connectedCount() > 0) {
        // A message a device is sending is moved back by the dispatcher once its numbers are answered.
        for (qint64 id : selectedIds())
            devices->requestStop(id);
        m_main.showStatus(StopByDevices);
        play(SoundCues::Muff);
        return;
    }
    moveSelected(FolderQuery::Queue, FolderQuery::Pending);
}

void MainCommands::stopAllQueued()
{
    if (!allowed(Right::Send_Snote_OR))
        return;
    DeviceWindowHook *devices = m_main.deviceWindow();
    if (devices && devices->connectedCount() > 0) {
        const QVector<qint64> ids
            = FolderQuery(m_context.db).ids(FolderQuery::Queue, m_context.session->listFilter(), Qt::AscendingOrder);
        if (ids.isEmpty())
            return;
        for (qint64 id : ids)
            devices->requestStop(id);
        m_main.showStatus(StopByDevices);
        play(SoundCues::Muff);
        return;
    }
    moveAll(FolderQuery::Queue, FolderQuery::Pending);
}

void MainCommands::deleteMessages()
{
    if (!allowed(Right::Del_Snote_OR))
        return;
    const int folder = shownFolder();
    if (folder < FolderQuery::Inbox || m_main.listModel()->rowCount() == 0)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        m_context.prompt->error(&m_main, ChooseToDelete);
        return;
    }
    if (folder == FolderQuery::Queue) {
        play(SoundCues::Muff);
        return;
    }
    MessageStore store(m_context.db);
    MessageStore::Changed deleted;
    if (folder == FolderQuery::Deleted) {
        if (!m_context.prompt->ask(&m_main, DeleteForGoodQuestion))
            return;
        deleted = store.deleteForGood(ids);
    } else {
        deleted = store.markDeleted(ids, folder, m_context.session->User_Name);
    }
    if (!deleted) {
        storeRefused(store);
        return;
    }
    removeRows(*deleted);
    play(SoundCues::Del);
}

void MainCommands::restoreMessages()
{
    if (shownFolder() != FolderQuery::Deleted || m_main.listModel()->rowCount() == 0)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        m_context.prompt->error(&m_main, ChooseToRestore);
        return;
    }
    MessageStore store(m_context.db);
    const MessageStore::Changed restored = store.restore(ids);
    if (!restored) {
        storeRefused(store);
        return;
    }
    removeRows(*restored);
}

bool MainCommands::applyReadState(const QList<qint64> &ids, int readState)
{
    MessageStore store(m_context.db);
    const MessageStore::Changed marked = store.setReadState(ids, readState);
    if (!marked) {
        storeRefused(store);
        return false;
    }
    for (qint64 id : *marked)
        m_main.refreshMessageRow(id);
    m_main.recountFolders();
    return true;
}

void MainCommands::markUnread()
{
    if (shownFolder() == FolderQuery::Inbox && m_main.listModel()->rowCount() > 0)
        applyReadState(selectedIds(), MessageCodes::Unread);
}

void MainCommands::markRead()
{
    if (shownFolder() == FolderQuery::Inbox && m_main.listModel()->rowCount() > 0)
        applyReadState(selectedIds(), MessageCodes::Read);
}

void MainCommands::markReplied()
{
    // Only received messages have this state; the store leaves outgoing ones alone.
    if (m_main.listModel()->rowCount() > 0)
        applyReadState(selectedIds(), MessageCodes::Replied);
}

void MainCommands::checkSenderIdentity()
{
    if (shownFolder() != FolderQuery::Inbox)
        return;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    MessageStore store(m_context.db);
    const MessageStore::Changed found = store.identifySenders(ids);
    if (!found) {
        storeRefused(store);
        return;
    }
    for (qint64 id : *found)
        m_main.refreshMessageRow(id);
    const int current = m_main.ListSMS()->currentIndex().row();
    if (current >= 0)
        m_main.showMessageRow(current);
    m_context.prompt->information(&m_main, identityResultText(int(found->size())));
}

void MainCommands::callSender()
{
    if (m_main.listModel()->rowCount() > 0)
        dialWindowForSender();
}

void MainCommands::addSenderToContacts()
{
    if (!allowed(Right::Linker_Add_OR) || shownFolder() != FolderQuery::Inbox)
        return;
    const qint64 id = currentId();
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(id));
    if (!data)
        return;
    if (!data->firstName.isEmpty()) {
        m_context.prompt->information(&m_main, AlreadyInContacts);
        return;
    }
    contactEditorForSender(data->firstNumber);
}

void MainCommands::senderLocation()
{
    locationWindowForSender();
}

// The windows of the address book, the dial window and the number location come with their own
// subsystems; each has its one entry here.
void MainCommands::contactEditorForSender(const QString &number)
{
    if (m_context.contacts)
        m_context.contacts->newContact(&m_main, number);
    else
        notProvided();
}

void MainCommands::dialWindowForSender()
{
    if (!m_context.numbers) {
        notProvided();
        return;
    }
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(currentId()));
    QList<NumbersHook::DialEntry> numbers;
    if (data && !data->firstNumber.isEmpty())
        numbers.append({ QStringLiteral("移动电话"), data->firstNumber });
    m_context.numbers->dial(&m_main, data ? data->firstName : QString(), numbers);
}

void MainCommands::locationWindowForSender()
{
    if (!m_context.numbers) {
        notProvided();
        return;
    }
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(currentId()));
    m_context.numbers->locateNumber(&m_main, data ? data->firstNumber : QString());
}

// The spreadsheet is written by the compose subsystem's exporter.
void MainCommands::exportInboxToSpreadsheet()
{
    const QString file = m_context.prompt->saveFile(
        &m_main, QStringLiteral("导出收件箱"), QString(), QStringLiteral("Excel 文件 (*.xlsx)"));
    if (file.isEmpty())
        return;
    // The rows are read here, on the connection's thread; the workbook is written off it.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QStringList> rows = InboxExport::rows(m_context.db);
    QGuiApplication::restoreOverrideCursor();
    const int count = int(rows.size()) - 1;
    QString error;
    if (!BackgroundWork::run(&m_main, QStringLiteral("正在导出EXCEL中…………"),
            [&](const CancelFlag *cancel) { error = InboxExport::writeRows(file, rows, cancel); }))
        return;
    if (!error.isEmpty()) {
        m_context.prompt->warning(&m_main, error);
        return;
    }
    m_context.prompt->message(&m_main, QStringLiteral("已将 %1 条短信导出到 “%2”").arg(count).arg(file),
        Prompt::Icon::Information, QStringLiteral("导出成功"));
}

void MainCommands::exportInbox()
{
    if (allowed(Right::Linker_Print_OR))
        exportInboxToSpreadsheet();
}

void MainCommands::printInbox()
{
    if (!allowed(Right::Linker_Print_OR))
        return;
    // Every operator's received messages, as stored.
    const QList<MessageStore::InboxRecord> records = MessageStore(m_context.db).inboxRecords();
    if (records.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_print)
        m_print = new PrintPreview(this);
    m_print->newJob();
    m_print->setGrid(InboxPrint::grid(records));
    m_print->setTitle(InboxPrint::Title);
    m_print->setBodyFont();
    m_print->setHeader(PrintPreview::headerLine(m_context.session->Unit_Name, m_context.session->User_Name));
    m_print->setFooter();
    QGuiApplication::restoreOverrideCursor();
    if (m_context.showPrintPreview)
        m_context.showPrintPreview(*m_print, &m_main);
    else
        m_print->showPreview(&m_main);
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
    m_context.prompt->message(&m_main, QStringLiteral("%1时，发生%2错误！\r\n%3").arg(doing).arg(code).arg(error),
        Prompt::Icon::Error, QStringLiteral("发生错误：%1").arg(code));
}

bool MainCommands::refusedOnServer()
{
    const DatabaseMaintenance maintenance(m_context.db, m_context.folder);
    if (!maintenance.onServer())
        return false;
    m_context.prompt->information(&m_main, maintenance.serverText());
    return true;
}

void MainCommands::backupDatabase()
{
    if (!allowed(Right::Shuju_BJH) || refusedOnServer())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const DatabaseMaintenance::Outcome outcome = DatabaseMaintenance(m_context.db, m_context.folder).backup();
    QGuiApplication::restoreOverrideCursor();
    if (outcome.ok)
        m_context.prompt->information(&m_main, backupDoneText(outcome.file));
    else
        maintenanceFailed(QStringLiteral("备份数据库"), outcome.code, outcome.error);
}

void MainCommands::restoreDatabase()
{
    if (!allowed(Right::Shuju_BJH) || refusedOnServer())
        return;
    if (Frm_Beifen::devicesBusy(m_main.deviceWindow())) {
        m_context.prompt->warning(&m_main, Frm_Beifen::DevicesBusyText);
        return;
    }
    Frm_Beifen dialog(m_context, m_main.deviceWindow(), &m_main);
    dialog.Label3()->setText(QStringLiteral("数据库恢复设置"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Nothing shown may refer to rows of the data that is gone; an operator whom the restored
    // data does not know logs in again.
    if (!DatabaseMaintenance(m_context.db, m_context.folder).reloadOperator(*m_context.session)) {
        m_main.lock();
        return;
    }
    m_main.databaseReplaced();
}

void MainCommands::compactDatabase()
{
    if (!allowed(Right::Shuju_YJX) || refusedOnServer())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const DatabaseMaintenance::Outcome outcome = DatabaseMaintenance(m_context.db, m_context.folder).compact();
    QGuiApplication::restoreOverrideCursor();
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
