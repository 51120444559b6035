/*
 * Carries the address book's chosen contacts to other parts of the program: mobile numbers to the
 * message editor, e-mail addresses to a mail link, one contact to the dialler, a number to the
 * location lookup, and the operator's contacts to print preview. A missing editor or numbers hook
 * gets a not-provided message.
 */
#include "ContactHandOffs.h"

#include "ContactDialling.h"
#include "Frm_OptOut.h"
#include "core/base/PhoneNumber.h"
#include "core/contacts/ContactPrint.h"
#include "core/contacts/MailLink.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/MessageEditorHook.h"
#include "gui/shell/NumbersHook.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QApplication>
#include <QSet>
#include <QUrl>

ContactHandOffs::ContactHandOffs(ShellContext &context, QWidget *window)
    : m_context(context)
    , m_window(window)
{
}

void ContactHandOffs::notProvided()
{
    m_context.prompt->information(m_window, QStringLiteral("该功能尚未提供"));
}

void ContactHandOffs::sendMessage(const QList<ContactListModel::Row> &rows)
{
    QList<RecipientList::Row> recipients;
    // Duplicates are found by PhoneNumber::repeatKey, so two spellings with the same key count as
    // one number; the first row with that key keeps its name.
    QSet<QString> numbers;
    for (const ContactListModel::Row &row : rows) {
        const QString number = row.cells.at(ContactListModel::MobileColumn).trimmed();
        if (number.isEmpty() || numbers.contains(PhoneNumber::repeatKey(number)))
            continue;
        numbers.insert(PhoneNumber::repeatKey(number));
        RecipientList::Row recipient;
        recipient.name = row.cells.at(ContactListModel::NameColumn);
        recipient.number = number;
        recipients << recipient;
    }
    // With no editor hook, the collected recipients are discarded and the operator is told the
    // function is not provided.
    if (!m_editor) {
        notProvided();
        return;
    }
    m_editor->openWithRecipients(recipients);
}

void ContactHandOffs::sendEmail(const QList<ContactListModel::Row> &rows)
{
    QStringList addresses;
    for (const ContactListModel::Row &row : rows) {
        const QString address = row.cells.at(ContactListModel::EmailColumn).trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    const QUrl link = MailLink::linkTo(addresses);
    // An invalid URL is taken to mean there is no usable address among the chosen rows.
    if (!link.isValid()) {
        m_context.prompt->message(m_window, QStringLiteral("所选的收件人中，都找不到有效的电子邮件地址。"),
            Prompt::Icon::Information, QStringLiteral("无效电子邮件地址"));
        return;
    }
    // openLink returning false gets a warning that no program can open the address.
    if (!m_context.openLink(link))
        m_context.prompt->warning(m_window, QStringLiteral("找不到可以打开该地址的程序。"));
}

void ContactHandOffs::dial(qint64 contactId)
{
    ContactDialling::dialContact(m_context, m_window, contactId);
}

void ContactHandOffs::locateNumber(const QString &number)
{
    if (m_context.numbers)
        m_context.numbers->locateNumber(m_window, number);
    else
        notProvided();
}

void ContactHandOffs::optOutList()
{
    Frm_OptOut list(m_context, m_window);
    list.exec();
}

void ContactHandOffs::printContacts()
{
    // The wait cursor is restored on both paths, before any window opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintGrid grid = ContactPrint::grid(m_context.db, m_context.session->User_ID);
    // With one grid row or none, the method ends quietly, with no preview and no message.
    if (grid.rows() <= 1) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // Created on first use, parented to the window and reused by later calls.
    if (!m_print)
        m_print = new PrintPreview(m_window);
    m_print->newJob();
    m_print->setGrid(grid);
    m_print->setTitle(ContactPrint::Title);
    m_print->setBodyFont();
    m_print->setHeader(PrintPreview::headerLine(m_context.session->Unit_Name, m_context.session->User_Name));
    m_print->setFooter();
    QApplication::restoreOverrideCursor();
    // A showPrintPreview callback in the context takes over the showing; otherwise the preview
    // shows itself over the window.
    if (m_context.showPrintPreview)
        m_context.showPrintPreview(*m_print, m_window);
    else
        m_print->showPreview(m_window);
}
