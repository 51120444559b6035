/*
 * Carries out the sender and inbox commands of the main window. Each command takes the shown
 * folder and the current or selected message ids from FolderCommands, reads the message's
 * FolderRow from the main window's list model, and acts through the services in ShellContext: the
 * prompt, the database, the session and the contacts and numbers hooks. Commands guarded by a
 * right go through RightCheck first, which already shows the refusal. The print preview is made on
 * the first print and reused for later ones.
 */
#include "SenderCommands.h"

#include "BackgroundWork.h"
#include "ContactsHook.h"
#include "FolderCommands.h"
#include "FrmMain.h"
#include "ListSmsModel.h"
#include "MessageListView.h"
#include "NumbersHook.h"
#include "PrintPreview.h"
#include "Prompt.h"
#include "RightCheck.h"
#include "ShellContext.h"
#include "core/compose/InboxExport.h"
#include "core/contacts/ContactTables.h"
#include "core/numbers/DialEntries.h"
#include "core/shell/InboxPrint.h"
#include "core/shell/OperatorSession.h"
#include "core/store/FolderQuery.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFailure.h"

#include <QGuiApplication>

SenderCommands::SenderCommands(FrmMain &main, ShellContext &context, FolderCommands &folder)
    : m_main(main)
    , m_context(context)
    , m_folder(folder)
{
}

QString SenderCommands::identityResultText(int found)
{
    return QStringLiteral("检查完毕，共找到%1人").arg(found);
}

bool SenderCommands::allowed(Right right)
{
    return RightCheck::allowed(*m_context.session, *m_context.prompt, &m_main, right);
}

void SenderCommands::checkSenderIdentity()
{
    // Outside the inbox, and with nothing selected, the command returns silently.
    if (m_folder.shownFolder() != FolderQuery::Inbox)
        return;
    const QList<qint64> ids = m_folder.selectedIds();
    if (ids.isEmpty())
        return;
    MessageStore store(m_context.db);
    // A false result means the store failed; otherwise it holds the ids whose sender was
    // identified.
    const MessageStore::Changed found = store.identifySenders(ids);
    if (!found) {
        // The described SQL error goes to the folder's failure handling together with NoIdentity,
        // and no row is refreshed.
        m_folder.storeRefused(StoreFailure::describe(store.lastSqlError()), NoIdentity);
        return;
    }
    // Only the changed rows are reread, so their shown names take up the new identities.
    for (qint64 id : *found)
        m_main.refreshMessageRow(id);
    // The current row is shown again so its display matches its refreshed data; row -1 means there
    // is no current row, and that step is skipped.
    const int current = m_main.ListSMS()->currentIndex().row();
    if (current >= 0)
        m_main.showMessageRow(current);
    // The count is the number of ids returned; for example, three ids give "检查完毕，共找到3人".
    m_context.prompt->information(&m_main, identityResultText(int(found->size())));
}

void SenderCommands::callSender()
{
    // No right is checked here, and an empty list opens no dial window.
    if (m_main.listModel()->rowCount() > 0)
        dialWindowForSender();
}

void SenderCommands::addSenderToContacts()
{
    // The right is tested first, so an operator without it sees the refusal even while another
    // folder is shown.
    if (!allowed(Right::Linker_Add_OR) || m_folder.shownFolder() != FolderQuery::Inbox)
        return;
    const qint64 id = m_folder.currentId();
    // rowAt gives no value when the current id has no row in the model, and then nothing happens.
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(id));
    if (!data)
        return;
    // A sender with a name from the address book is taken to be a contact already.
    if (!data->firstName.isEmpty()) {
        m_context.prompt->information(&m_main, AlreadyInContacts);
        return;
    }
    contactEditorForSender(data->firstNumber);
}

void SenderCommands::senderLocation()
{
    locationWindowForSender();
}

void SenderCommands::contactEditorForSender(const QString &number)
{
    // The hook stays null until the contacts subsystem installs it; until then the main window
    // reports that the feature is not provided.
    if (m_context.contacts)
        m_context.contacts->newContact(&m_main, number);
    else
        m_main.notProvided();
}

void SenderCommands::dialWindowForSender()
{
    if (!m_context.numbers) {
        m_main.notProvided();
        return;
    }
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(m_folder.currentId()));
    // Without a current row the offer is empty, so the operator gets the "no numbers" message
    // instead of a dial window.
    const DialEntries::Offer offer = data ? DialEntries::ofParty(ContactTables(m_context.db), data->firstNumber,
                                         data->firstName, m_context.session->User_ID)
                                          : DialEntries::Offer();
    if (offer.entries.isEmpty()) {
        m_context.prompt->message(
            &m_main, DialEntries::NoNumbers, Prompt::Icon::Information, DialEntries::NoNumbersTitle);
        return;
    }
    m_context.numbers->dial(&m_main, offer.name, offer.entries);
}

void SenderCommands::locationWindowForSender()
{
    if (!m_context.numbers) {
        m_main.notProvided();
        return;
    }
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(m_main.listModel()->rowOfId(m_folder.currentId()));
    // With no current row an empty number is passed, and the location window opens without one.
    m_context.numbers->locateNumber(&m_main, data ? data->firstNumber : QString());
}

// The spreadsheet is written by the compose subsystem's exporter.
void SenderCommands::exportInboxToSpreadsheet()
{
    // The rows are read first, on the connection's thread: an empty inbox asks for no file and
    // writes none. The workbook is written off the thread.
    QString readError;
    // The wait cursor covers only the database read; it is restored before any message box or file
    // chooser appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QStringList> rows = InboxExport::rows(m_context.db, &readError);
    QGuiApplication::restoreOverrideCursor();
    if (!readError.isEmpty()) {
        m_context.prompt->warning(&m_main, readError);
        return;
    }
    // One row is not counted as a message; for example, 6 rows give a count of 5, and 0 or 1 rows
    // end the command before a file is asked for.
    const int count = int(rows.size()) - 1;
    if (count <= 0)
        return;
    const QString file = m_context.prompt->saveWorkbook(&m_main, QStringLiteral("导出收件箱"));
    if (file.isEmpty())
        return;
    QString error;
    // The worker writes into error by reference; error is read only after runRows has returned. A
    // false result ends the command with no message at all.
    if (!BackgroundWork::runRows(&m_main, QStringLiteral("正在导出EXCEL中…………"), count,
            [&](const CancelFlag *cancel, std::atomic<qint64> &done) {
                error = InboxExport::writeRows(file, rows, cancel, &done);
            }))
        return;
    if (!error.isEmpty()) {
        m_context.prompt->warning(&m_main, error);
        return;
    }
    // The success box names the message count and the chosen path.
    m_context.prompt->message(&m_main, QStringLiteral("已将 %1 条短信导出到 “%2”").arg(count).arg(file),
        Prompt::Icon::Information, QStringLiteral("导出成功"));
}

void SenderCommands::exportInbox()
{
    // The export is guarded by the print right, the same right as printing.
    if (allowed(Right::Linker_Print_OR))
        exportInboxToSpreadsheet();
}

void SenderCommands::printInbox()
{
    if (!allowed(Right::Linker_Print_OR))
        return;
    // Every operator's received messages, as stored.
    const QList<MessageStore::InboxRecord> records = MessageStore(m_context.db).inboxRecords();
    // With no received messages no preview is built or shown.
    if (records.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The preview is parented to the main window, so it lives as long as that window; newJob
    // clears the previous job before the grid, title, fonts, header and footer are set again.
    if (!m_print)
        m_print = new PrintPreview(&m_main);
    m_print->newJob();
    m_print->setGrid(InboxPrint::grid(records));
    m_print->setTitle(InboxPrint::Title);
    m_print->setBodyFont();
    // The header line names the logged-in operator's unit and user name.
    m_print->setHeader(PrintPreview::headerLine(m_context.session->Unit_Name, m_context.session->User_Name));
    m_print->setFooter();
    QGuiApplication::restoreOverrideCursor();
    // A double set in the context shows the filled preview instead of the real window.
    if (m_context.showPrintPreview)
        m_context.showPrintPreview(*m_print, &m_main);
    else
        m_print->showPreview(&m_main);
}
