/*
 * Builds contact-tree nodes apart from any view, in batches the caller sizes. step() places
 * directories before contacts and records each directory in a hash, so that later rows find their
 * parent; a row whose parent was never placed is skipped. Top-level nodes are kept in a list that
 * the caller takes once isDone(). Children belong to their parents, so deleting the untaken
 * top-level nodes frees every node that was not handed over.
 */
#include "ContactTreeBuild.h"

#include "ContactIconModel.h"
#include "ContactTree.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidgetItem>

// The closed-folder icon is fetched once here and shared by every directory node.
ContactTreeBuild::ContactTreeBuild(ContactTreeLoader::Rows rows)
    : m_rows(std::move(rows))
    , m_closed(QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon))
{
}

ContactTreeBuild::~ContactTreeBuild()
{
    // Deleting a top-level node deletes its subtree. After takeTopLevel() the list is empty, so
    // nodes the caller took are not freed here.
    qDeleteAll(m_topLevel);
}

bool ContactTreeBuild::isDone() const
{
    // With no rows at all, the build is done from the start.
    return m_nextDirectory == m_rows.directories.size() && m_nextContact == m_rows.contacts.size();
}

QTreeWidgetItem *ContactTreeBuild::place(qint64 id, qint64 parentId, const QString &text)
{
    QTreeWidgetItem *parent = nullptr;
    if (parentId != ContactTables::RootId) {
        // A parent is found only if it was placed earlier. A directory listed before its parent,
        // or under a skipped one, is skipped along with everything below it.
        parent = m_directories.value(parentId);
        if (!parent)
            return nullptr; // its directory is missing: skipped
    }
    auto *item = parent ? new QTreeWidgetItem(parent, { text }) : new QTreeWidgetItem(QStringList { text });
    if (!parent)
        m_topLevel.append(item);
    item->setData(0, ContactTree::KeyRole, ContactTables::keyOf(id));
    return item;
}

bool ContactTreeBuild::step(qsizetype budget)
{
    // Directories first: every contact's directory must be there before the contact.
    for (; budget > 0 && m_nextDirectory < m_rows.directories.size(); --budget) {
        const ContactTables::Directory &d = m_rows.directories.at(m_nextDirectory++);
        if (QTreeWidgetItem *item = place(d.id, d.parentId, d.name)) {
            item->setData(0, ContactTree::KindRole, int(ContactTree::NodeKind::Directory));
            item->setIcon(0, m_closed);
            m_directories.insert(d.id, item);
        }
    }
    for (; budget > 0 && m_nextContact < m_rows.contacts.size(); --budget) {
        const ContactTables::ContactNode &c = m_rows.contacts.at(m_nextContact++);
        if (QTreeWidgetItem *item = place(c.id, c.parentId, c.view)) {
            item->setData(0, ContactTree::KindRole, int(ContactTree::NodeKind::Contact));
            item->setIcon(0, ContactIconModel::sexIcon(c.sex));
        }
    }
    return isDone();
}

QList<QTreeWidgetItem *> ContactTreeBuild::takeTopLevel()
{
    // Leaves the list empty, so the destructor no longer deletes these nodes.
    return std::exchange(m_topLevel, {});
}
