/*
 * Drives the contact tree of the main window: its context menu, the commands on the selected node
 * and rebuilding the tree from the contact tables. A small book is read and shown at once. A
 * larger one is read by ContactTreeLoader and then grown by ContactTreeBuild in slices on a
 * zero-interval timer. Old nodes wait in m_bin and are deleted a budget at a time. showBuilt swaps
 * in the new nodes and keeps expanded directories, the selection and any id asked for by select
 * during the rebuild. Commands check a right, then use ContactTables, DirectoryActions or the
 * contact dialog run through m_run, and select or rebuild afterwards.
 */
#include "ContactTree.h"

#include "ContactDialling.h"
#include "ContactTreeBuild.h"
#include "Frm_Link_info.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/MailLink.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/ContextMenuKeys.h"
#include "gui/shell/MessageEditorHook.h"
#include "gui/shell/NumbersHook.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <limits>

namespace {

const QString NotProvided = QStringLiteral("该功能尚未提供");

} // namespace

// m_run defaults to a plain exec and is handed on to DirectoryActions; the zero-interval timer
// fires once per pass of the event loop, so painting happens between slices.
ContactTree::ContactTree(ShellContext &context, QTreeWidget *tree, MessageEditorHook *editor, QWidget *parent)
    : QObject(parent)
    , m_context(context)
    , m_tree(tree)
    , m_editor(editor)
    , m_parent(parent)
    , m_run([](QDialog &dialog) { return dialog.exec(); })
    , m_loader(new ContactTreeLoader(this))
    , m_turn(new QTimer(this))
{
    connect(m_loader, &ContactTreeLoader::loaded, this, &ContactTree::rowsLoaded);
    m_turn->setInterval(0);
    connect(m_turn, &QTimer::timeout, this, &ContactTree::turn);
    // The menu must exist before the context-menu handler below can pop it up.
    buildMenu();
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    ContextMenuKeys::install(m_tree);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click selects the node under the pointer first, as the commands act on it.
        if (QTreeWidgetItem *item = m_tree->itemAt(pos))
            m_tree->setCurrentItem(item);
        m_menu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    // Only directory nodes switch between open and closed folder icons; contact nodes keep theirs.
    const QStyle *style = QApplication::style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
    connect(m_tree, &QTreeWidget::itemExpanded, this, [open](QTreeWidgetItem *item) {
        if (isDirectory(item))
            item->setIcon(0, open);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [closed](QTreeWidgetItem *item) {
        if (isDirectory(item))
            item->setIcon(0, closed);
    });
}

void ContactTree::buildMenu()
{
    // The menu's parent is m_parent, not this object.
    m_menu = new QMenu(QStringLiteral("通信簿menu"), m_parent);
    m_menu->setObjectName(QStringLiteral("Client"));
    const auto entry = [this](const QString &name, const QString &text, void (ContactTree::*command)()) {
        QAction *action = m_menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    entry(QStringLiteral("Client_SendSMS"), QStringLiteral("发送短信息(&S)..."), &ContactTree::sendMessage);
    entry(QStringLiteral("Client_SendMail"), QStringLiteral("发送电子邮件(&E)..."), &ContactTree::sendMail);
    entry(QStringLiteral("Client_Call"), QStringLiteral("呼叫“联系人”(&C)..."), &ContactTree::dial);
    m_menu->addSeparator();
    entry(QStringLiteral("Client_Open"), QStringLiteral("打开(&O)..."), &ContactTree::open);
    m_menu->addSeparator();
    entry(QStringLiteral("Client_AddDirectory"), QStringLiteral("添加目录(&L)"), &ContactTree::addDirectory);
    entry(QStringLiteral("Client_AddContact"), QStringLiteral("添加联系人(&N)..."), &ContactTree::addContact);
    m_menu->addSeparator();
    entry(QStringLiteral("Client_Delete"), QStringLiteral("删除(&D)"), &ContactTree::remove);
    m_menu->addSeparator();
    entry(QStringLiteral("Client_Book"), QStringLiteral("通信簿(B)..."), &ContactTree::openAddressBook);
    m_menu->setDefaultAction(
        entry(QStringLiteral("Client_Find"), QStringLiteral("查找联系人(&F)..."), &ContactTree::findContact));
}

qint64 ContactTree::operatorId() const
{
    return m_context.session ? m_context.session->User_ID : 0;
}

// Passes the session, prompt and parent window to RightCheck, which decides and reports the
// refusal.
bool ContactTree::allowed(Right right) const
{
    return RightCheck::allowed(*m_context.session, *m_context.prompt, m_parent, right);
}

// Each node keeps its key string in KeyRole; ContactTables turns it into the row id.
qint64 ContactTree::idOf(const QTreeWidgetItem *node)
{
    return ContactTables::idOfKey(node->data(0, KeyRole).toString());
}

bool ContactTree::isDirectory(const QTreeWidgetItem *node)
{
    return node->data(0, KindRole).toInt() == int(NodeKind::Directory);
}

// A current item that is not selected counts as no selection, so commands then see null.
QTreeWidgetItem *ContactTree::selectedNode() const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

// Visits every node in order and returns the first with the id's key, or null.
QTreeWidgetItem *ContactTree::node(qint64 id) const
{
    const QString key = ContactTables::keyOf(id);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

void ContactTree::select(qint64 id)
{
    if (isRebuilding()) {
        // The node may be one the running rebuild brings: it is chosen when the tree is shown.
        m_selectAfterRebuild = id;
        return;
    }
    if (QTreeWidgetItem *item = node(id)) {
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
    }
}

// m_build is dropped first; each binned node is deleted whole, children included.
ContactTree::~ContactTree()
{
    // The loader, a child, waits for a read still running; the nodes not shown are deleted here.
    m_build.reset();
    for (QTreeWidgetItem *item : std::as_const(m_bin))
        delete item;
}

bool ContactTree::isRebuilding() const
{
    // True while the loader is still reading or a build is still making nodes.
    return m_loader->isLoading() || m_build;
}

// Any half-made build is discarded first. A negative size takes the background path; a size from 0
// to RebuildAtOnce is built in one step with an unlimited budget, so the tree is complete on
// return.
void ContactTree::rebuild()
{
    dropBuild();
    const qint64 size = ContactTreeLoader::bookSize(m_context.db);
    if (size >= 0 && size <= RebuildAtOnce) {
        // The usual small book: read and shown before returning, as the commands expect.
        m_loader->cancel();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ContactTreeBuild build(ContactTreeLoader::read(m_context.db, operatorId()));
        build.step(std::numeric_limits<qsizetype>::max());
        showBuilt(build);
        QGuiApplication::restoreOverrideCursor();
        setBusy(false);
        return;
    }
    setBusy(true);
    m_loader->load(m_context.folder, operatorId());
}

// Nodes a half-made build already created go to the bin, to be deleted over later turns.
void ContactTree::dropBuild()
{
    if (!m_build)
        return;
    m_bin.append(m_build->takeTopLevel());
    m_build.reset();
}

// An error keeps the current nodes and drops a pending select.
void ContactTree::rowsLoaded(const ContactTreeLoader::Rows &rows)
{
    if (!rows.error.isEmpty()) {
        // The old nodes stay rather than an empty tree: the book is unchanged as far as we know.
        qWarning("contact tree not rebuilt: %s", qPrintable(rows.error));
        m_selectAfterRebuild.reset();
        setBusy(false);
        return;
    }
    dropBuild();
    // A fresh build replaces any unfinished one; the timer then grows it slice by slice.
    m_build = std::make_unique<ContactTreeBuild>(rows);
    m_turn->start();
}

// Example: a binned directory with 3 contacts costs 4 from the budget, as its children are
// detached into the bin before it is deleted, and each is then deleted alone.
void ContactTree::emptyBin(qsizetype &budget)
{
    while (budget > 0 && !m_bin.isEmpty()) {
        // Children first, one node at a time, so that no single delete takes a whole directory.
        QTreeWidgetItem *item = m_bin.takeLast();
        m_bin.append(item->takeChildren());
        delete item;
        --budget;
    }
}

// Deleting old nodes spends the budget first and the build gets the rest; step returns true once
// the build is complete. The cursor stays busy while a newer load is pending, and the timer stops
// when neither work remains.
void ContactTree::turn()
{
    qsizetype budget = NodesPerTurn;
    emptyBin(budget);
    if (m_build && m_build->step(budget)) {
        showBuilt(*m_build);
        m_build.reset();
        if (!m_loader->isLoading())
            setBusy(false);
    }
    if (!m_build && m_bin.isEmpty())
        m_turn->stop();
}

// Expanded keys and the selection are read before the old nodes leave, as they are matched by key
// on the new nodes.
void ContactTree::showBuilt(ContactTreeBuild &build)
{
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, KeyRole).toString());
    }
    const QTreeWidgetItem *current = selectedNode();
    const QString currentKey = current ? current->data(0, KeyRole).toString() : QString();
    // An id asked for during the rebuild wins over the earlier selection.
    const QString chosenKey = m_selectAfterRebuild ? ContactTables::keyOf(*m_selectAfterRebuild) : QString();
    m_selectAfterRebuild.reset();

    // Updates stay off while the nodes are swapped, so the view never paints a half-filled tree.
    m_tree->setUpdatesEnabled(false);
    // The old nodes leave the view in one step; deleting them is left to the following turns
    // when there are many.
    m_bin.append(m_tree->invisibleRootItem()->takeChildren());
    m_tree->addTopLevelItems(build.takeTopLevel());
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    for (QTreeWidgetItem *item : build.directories()) {
        if (expanded.contains(item->data(0, KeyRole).toString())) {
            item->setExpanded(true);
            item->setIcon(0, open);
        }
    }
    QTreeWidgetItem *selected = nullptr;
    QTreeWidgetItem *chosen = nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QString key = (*it)->data(0, KeyRole).toString();
        if (key == currentKey)
            selected = *it;
        if (!chosenKey.isEmpty() && key == chosenKey)
            chosen = *it;
        // The search ends once each wanted key is found or was never wanted.
        if ((currentKey.isEmpty() || selected) && (chosenKey.isEmpty() || chosen))
            break;
    }
    m_tree->setUpdatesEnabled(true);
    qsizetype budget = NodesPerTurn;
    emptyBin(budget);
    // Whatever the budget left in the bin is deleted on later timer turns.
    if (!m_bin.isEmpty())
        m_turn->start();
    if (chosen) {
        m_tree->setCurrentItem(chosen);
        m_tree->scrollToItem(chosen);
    } else if (selected) {
        m_tree->setCurrentItem(selected);
    }
    // rebuilt is emitted on both the immediate and the background path.
    emit rebuilt();
}

void ContactTree::setBusy(bool busy)
{
    if (busy)
        m_tree->viewport()->setCursor(Qt::BusyCursor);
    else
        m_tree->viewport()->unsetCursor();
}

// A contact gives its parent directory; a top-level contact or a null node gives the root id and
// name.
std::pair<qint64, QString> ContactTree::directoryOf(const QTreeWidgetItem *node) const
{
    if (node && !isDirectory(node))
        node = node->parent();
    if (!node)
        return { ContactTables::RootId, Frm_Link_info::RootName };
    return { idOf(node), node->text(0) };
}

// Each call makes a new DirectoryActions that shares this tree's dialog runner.
DirectoryActions ContactTree::directoryActions() const
{
    DirectoryActions actions(m_context, m_parent, DirectoryActions::Caller::MainWindow);
    actions.setDialogRunner(m_run);
    return actions;
}

// A directory sends to all numbers ContactTables lists for it; a contact needs a non-blank
// Link_Tel. The wait cursor is restored on each path that leaves after setting it.
void ContactTree::sendMessage()
{
    if (!allowed(Right::Send_Snote_OR))
        return;
    const QTreeWidgetItem *item = selectedNode();
    if (!item)
        return;
    if (!m_editor) {
        m_context.prompt->information(m_parent, NotProvided);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ContactTables tables(m_context.db);
    QList<RecipientList::Row> rows;
    if (isDirectory(item)) {
        for (const ContactTables::NumberOwner &owner : tables.directoryRecipients(idOf(item), operatorId())) {
            RecipientList::Row row;
            row.name = owner.name;
            row.number = owner.number;
            rows.append(row);
        }
    } else {
        const QVariantMap contact = tables.row(idOf(item));
        if (contact.isEmpty()) {
            QGuiApplication::restoreOverrideCursor();
            return;
        }
        RecipientList::Row row;
        row.name = contact.value(QStringLiteral("Link_men")).toString();
        row.number = contact.value(QStringLiteral("Link_Tel")).toString().trimmed();
        if (row.number.isEmpty()) {
            QGuiApplication::restoreOverrideCursor();
            m_context.prompt->information(m_parent, InvalidMobileNumber);
            return;
        }
        rows.append(row);
    }
    QGuiApplication::restoreOverrideCursor();
    // A directory with no numbers leaves no rows.
    if (rows.isEmpty()) {
        m_context.prompt->information(m_parent, NoMobileNumbers);
        return;
    }
    m_editor->openWithRecipients(rows);
}

void ContactTree::sendMail()
{
    const QTreeWidgetItem *item = selectedNode();
    if (!item)
        return;
    const ContactTables tables(m_context.db);
    // A directory uses every address ContactTables lists; a contact uses only Email1. MailLink
    // gives an invalid link when none of them is usable.
    const QStringList addresses = isDirectory(item)
        ? tables.directoryEmails(idOf(item), operatorId())
        : QStringList { tables.row(idOf(item)).value(QStringLiteral("Email1")).toString() };
    const QUrl link = MailLink::linkTo(addresses);
    if (!link.isValid()) {
        m_context.prompt->message(m_parent, QStringLiteral("所选的收件人中，都找不到有效的电子邮件地址。"),
            Prompt::Icon::Information, QStringLiteral("无效电子邮件地址"));
        return;
    }
    openUrl(link);
}

void ContactTree::openUrl(const QUrl &url)
{
    const bool opened = m_context.openLink(url);
    if (!opened)
        m_context.prompt->warning(m_parent, QStringLiteral("找不到可以打开该地址的程序。"));
}

// With nothing selected, the numbers hook opens its dialler with an empty number.
void ContactTree::dial()
{
    const QTreeWidgetItem *item = selectedNode();
    if (!item) {
        if (m_context.numbers)
            m_context.numbers->dial(m_parent, QString(), {});
        else
            m_context.prompt->information(m_parent, NotProvided);
        return;
    }
    if (isDirectory(item)) {
        m_context.prompt->message(
            m_parent, ContactDialling::NoNumbers, Prompt::Icon::Information, ContactDialling::NoNumbersTitle);
        return;
    }
    ContactDialling::dialContact(m_context, m_parent, idOf(item));
}

// A directory is renamed in place; a contact opens the editor, and if startEdit fails the tree is
// rebuilt.
void ContactTree::open()
{
    if (!allowed(Right::Linker_OR))
        return;
    const QTreeWidgetItem *item = selectedNode();
    if (!item)
        return;
    const qint64 id = idOf(item);
    if (isDirectory(item)) {
        if (directoryActions().renameDirectory(id, item->text(0)))
            select(id);
        return;
    }
    Frm_Link_info editor(m_context, m_parent);
    editor.setMessageEditor(m_editor);
    if (!editor.startEdit(id)) {
        // Deleted meanwhile: the tree shows what the table holds.
        rebuild();
        return;
    }
    if (m_run(editor) == QDialog::Accepted)
        select(id);
}

void ContactTree::addDirectory()
{
    if (!allowed(Right::Linker_OR))
        return;
    const QTreeWidgetItem *node = selectedNode();
    const auto [parentId, parentName] = directoryOf(node);
    // The last argument is true when the selected node is a contact rather than a directory; a
    // non-zero id is selected.
    if (const qint64 id = directoryActions().addDirectory(parentId, parentName, node && !isDirectory(node)))
        select(id);
}

void ContactTree::addContact()
{
    if (!allowed(Right::Linker_Add_OR))
        return;
    const QTreeWidgetItem *item = selectedNode();
    // No selection passes -1 and an empty name to startAdd; a selected contact passes its own
    // directory.
    const auto [directoryId, directoryName] = item ? directoryOf(item) : std::pair<qint64, QString>(-1, QString());
    Frm_Link_info editor(m_context, m_parent);
    editor.setMessageEditor(m_editor);
    editor.startAdd(directoryId, directoryName);
    if (m_run(editor) == QDialog::Accepted)
        select(editor.savedId());
}

// On success the node is removed at once, with no rebuild; when the delete fails the operator is
// told and the tree is rebuilt from the tables.
void ContactTree::remove()
{
    if (!allowed(Right::Linker_OR))
        return;
    QTreeWidgetItem *item = selectedNode();
    if (!item)
        return;
    if (isDirectory(item)) {
        directoryActions().deleteDirectory(idOf(item));
        return;
    }
    if (!m_context.prompt->ask(m_parent, QStringLiteral("你确定要删除该联系人吗？")))
        return;
    ContactTables tables(m_context.db);
    if (tables.deleteContact(idOf(item), operatorId())) {
        delete item;
        // A rebuild under way may have read the contact before it was deleted.
        if (isRebuilding())
            rebuild();
        return;
    }
    m_context.prompt->error(m_parent, QStringLiteral("该联系人没有删除，它已不存在或已不属于你。"));
    rebuild();
}

// Find and Book use the same hook; the second argument is true only for Find.
void ContactTree::openAddressBook()
{
    if (m_context.contacts)
        m_context.contacts->openAddressBook(m_parent, false);
}

void ContactTree::findContact()
{
    if (m_context.contacts)
        m_context.contacts->openAddressBook(m_parent, true);
}
