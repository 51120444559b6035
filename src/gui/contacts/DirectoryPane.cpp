/*
 * The address book's directory pane: a button row above a directory tree. fill() rebuilds the tree
 * from ContactTables each time instead of patching it, and every item carries its directory ID
 * under IdRole. Each command shows its hint, checks the Linker_OR right and delegates to
 * DirectoryActions as the AddressBook caller. After a change it refills the tree and emits
 * signals, so the contact list and the main window can follow.
 */
#include "DirectoryPane.h"

#include "DirectoryActions.h"
#include "core/contacts/ContactTables.h"
#include "gui/shell/ContextMenuKeys.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int IdRole = Qt::UserRole; // the directory's ID

const QString HintAddDirectory
    = QStringLiteral("你要进行的是添加目录的操作，请输入要添加的目录名，然后按“确定”或“回车”即可。");
const QString HintRenameDirectory
    = QStringLiteral("你要进行的是修改目录的操作，请输入要修改的目录名，然后按“确定”或“回车”即可。");
const QString HintDeleteDirectory = QStringLiteral("你要进行的是删除目录的操作，请按要求进行相应的删除即可。");

// Normal mode shows a closed folder and Selected mode an open one, so the selected directory looks
// open.
QIcon folderIcon()
{
    QIcon icon;
    QStyle *style = QApplication::style();
    icon.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

} // namespace

DirectoryPane::DirectoryPane(ShellContext &context, QObject *hints, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *box = new QHBoxLayout;
    auto *addDir = new QPushButton(QStringLiteral("添加"), this);
    addDir->setObjectName(QStringLiteral("Cmd_Add_Sort"));
    addDir->setToolTip(QStringLiteral("添加目录"));
    addDir->setProperty("hint", QStringLiteral("单击此按钮，是添加目录的操作！"));
    auto *delDir = new QPushButton(QStringLiteral("删除"), this);
    delDir->setObjectName(QStringLiteral("Cmd_Del_Sort"));
    delDir->setToolTip(QStringLiteral("删除目录"));
    delDir->setProperty("hint", QStringLiteral("单击此按钮，是删除目录以及该目录下的所有联系人的操作！"));
    for (QPushButton *b : { addDir, delDir }) {
        // Keeps a focused button from becoming the default, so Enter in an enclosing dialog does
        // not press it.
        b->setAutoDefault(false);
        // The hints object receives the buttons' events and shows their "hint" property.
        b->installEventFilter(hints);
        box->addWidget(b);
    }
    box->addStretch();
    connect(addDir, &QPushButton::clicked, this, &DirectoryPane::addDirectory);
    connect(delDir, &QPushButton::clicked, this, &DirectoryPane::deleteDirectory);
    layout->addLayout(box);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    ContextMenuKeys::install(m_tree);
    // Clicking the root item emits ContactTables::RootId.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            emit directoryChosen(item->data(0, IdRole).toLongLong());
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // No menu is shown until setMenu() supplies one; the click point is mapped from the
        // viewport to screen coordinates.
        if (m_menu)
            m_menu->exec(m_tree->viewport()->mapToGlobal(at));
    });
    layout->addWidget(m_tree);
}

void DirectoryPane::fill(qint64 selectId)
{
    // clear() deletes every item, so any pointer obtained earlier from item() is dangling after
    // fill().
    m_tree->clear();
    QStyle *style = QApplication::style();
    // The root item comes first even when there are no directories.
    auto *root = new QTreeWidgetItem(m_tree, { RootText });
    root->setData(0, IdRole, ContactTables::RootId);
    root->setIcon(0, style->standardIcon(QStyle::SP_DirHomeIcon));
    const QIcon folder = folderIcon();
    QHash<qint64, QTreeWidgetItem *> items;
    for (const ContactTables::Directory &d : ContactTables(m_context.db).directoryTree()) {
        // Root-level directories become top-level siblings of the root item, not its children.
        QTreeWidgetItem *parent = d.parentId == ContactTables::RootId ? nullptr : items.value(d.parentId);
        // A directory whose parent was not placed is skipped, and so is everything under it.
        // Parents must therefore come before their children in directoryTree().
        if (d.parentId != ContactTables::RootId && !parent)
            continue;
        auto *item = parent ? new QTreeWidgetItem(parent, { d.name }) : new QTreeWidgetItem(m_tree, { d.name });
        item->setData(0, IdRole, d.id);
        item->setIcon(0, folder);
        items.insert(d.id, item);
    }
    // The root is not in the hash, so an unknown ID, or RootId itself, selects the root item.
    QTreeWidgetItem *selected = items.value(selectId, root);
    m_tree->setCurrentItem(selected);
    m_tree->scrollToItem(selected);
}

QTreeWidgetItem *DirectoryPane::item(qint64 directoryId) const
{
    // Walks every item in order and returns the first match.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, IdRole).toLongLong() == directoryId)
            return *it;
    }
    return nullptr;
}

qint64 DirectoryPane::currentId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // With no current item, the pane acts on the root.
    return item ? item->data(0, IdRole).toLongLong() : ContactTables::RootId;
}

QString DirectoryPane::currentName() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->text(0) : RootText;
}

bool DirectoryPane::allowed()
{
    // Without a session, every command is refused without a message.
    if (!m_context.session)
        return false;
    return RightCheck::allowed(*m_context.session, *m_context.prompt, window(), Right::Linker_OR);
}

void DirectoryPane::addDirectory()
{
    emit hint(HintAddDirectory);
    if (!allowed())
        return;
    DirectoryActions actions(m_context, window(), DirectoryActions::Caller::AddressBook);
    // The new directory goes under the current one; an ID of 0 or below means it was cancelled or
    // refused.
    const qint64 id = actions.addDirectory(currentId(), currentName());
    if (id <= 0)
        return;
    // This tree has not been refilled yet, so the current item is still the parent; refilling
    // keeps it selected.
    fill(currentId());
    emit hint(SavedText);
    emit directoriesChanged();
}

void DirectoryPane::renameDirectory()
{
    emit hint(HintRenameDirectory);
    if (!allowed())
        return;
    DirectoryActions actions(m_context, window(), DirectoryActions::Caller::AddressBook);
    const qint64 id = currentId();
    if (!actions.renameDirectory(id, currentName()))
        return;
    // The renamed directory is selected again after the refill.
    fill(id);
    emit hint(SavedText);
    emit directoriesChanged();
}

void DirectoryPane::deleteDirectory()
{
    emit hint(HintDeleteDirectory);
    if (!allowed())
        return;
    DirectoryActions actions(m_context, window(), DirectoryActions::Caller::AddressBook);
    const qint64 id = currentId();
    if (!actions.deleteDirectory(id))
        return;
    // The parent is read from the old tree before fill() clears it. Example: deleting directory 7
    // under directory 3 gives 3; if 7 is top-level, parent() is null and the root is used.
    const QTreeWidgetItem *gone = item(id);
    const qint64 parent = gone && gone->parent() ? gone->parent()->data(0, IdRole).toLongLong() : ContactTables::RootId;
    // If the directory's row still exists because only the visible contacts were deleted, it stays
    // selected; otherwise its parent is selected.
    fill(item(id) && !ContactTables(m_context.db).row(id).isEmpty() ? id : parent);
    emit contactsRemoved(); // the deleted contacts leave the list
    emit directoriesChanged();
}
