/*
 * Builds the folder tree as five top-level nodes whose position plus one is the folder number,
 * stored again under Qt::UserRole, and reports user choices through folderChosen. selectFolder and
 * clearFolder block the tree's signals, so only a click or a key move is reported. Counts exist
 * only for folders 1 to 3: setCount keeps them in m_counts and writes them into the node text.
 */
#include "FolderTree.h"

#include "IconSet.h"
#include "core/shell/ShellTexts.h"

#include <QApplication>
#include <QHeaderView>

FolderTree::FolderTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeSMS"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(8);
    setIconSize(QSize(22, 22));
    setUniformRowHeights(true);
    static const int icons[] = { IconSet::FolderInbox, IconSet::FolderPending, IconSet::FolderQueue,
        IconSet::FolderSent, IconSet::FolderDeleted };
    // This order makes topLevelItem(folder - 1) the node of each folder, which node() relies on.
    for (int folder = 1; folder <= 5; ++folder) {
        auto *item = new QTreeWidgetItem(this, { ShellTexts::nodeText(folder, 0) });
        item->setIcon(0, IconSet::icon(icons[folder - 1]));
        item->setData(0, Qt::UserRole, folder);
        item->setSizeHint(0, QSize(0, 28));
    }
    connect(this, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { emit folderChosen(item->data(0, Qt::UserRole).toInt()); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // Keys move the selection; a click already reported itself through itemClicked.
        if (current && hasFocus() && !signalsBlocked() && QApplication::mouseButtons() == Qt::NoButton)
            emit folderChosen(current->data(0, Qt::UserRole).toInt());
    });
}

int FolderTree::selectedFolder() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void FolderTree::selectFolder(int folder)
{
    if (QTreeWidgetItem *item = node(folder)) {
        const QSignalBlocker block(this);
        setCurrentItem(item);
    }
}

void FolderTree::clearFolder()
{
    const QSignalBlocker block(this);
    setCurrentItem(nullptr);
    clearSelection();
}

QTreeWidgetItem *FolderTree::node(int folder) const
{
    return folder >= 1 && folder <= 5 ? topLevelItem(folder - 1) : nullptr;
}

qint64 FolderTree::count(int folder) const
{
    // Folders 4 and 5, and any number outside 1 to 5, read as 0.
    return folder >= 1 && folder <= 3 ? m_counts[folder - 1] : 0;
}

bool FolderTree::setCount(int folder, qint64 count)
{
    if (folder < 1 || folder > 3)
        return false;
    // The text is rebuilt even when nothing changed. For example, setting 7 after 5 returns true,
    // and setting 7 again returns false.
    const bool changed = m_counts[folder - 1] != count;
    m_counts[folder - 1] = count;
    node(folder)->setText(0, ShellTexts::nodeText(folder, count));
    return changed;
}
