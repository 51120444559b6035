#pragma once

#include "core/contacts/ContactTreeLoader.h"

#include <QHash>
#include <QIcon>
#include <QList>

class QTreeWidgetItem;

// The nodes of a new contact tree, made apart from any view a batch at a time, so that a large
// address book never holds the window up while its nodes are made; the finished nodes then go into
// the view in one cheap step. A directory whose parent is missing, and the contacts in it, are
// skipped, as the tree has no place for them.
class ContactTreeBuild final
{
    Q_DISABLE_COPY_MOVE(ContactTreeBuild)
public:
    explicit ContactTreeBuild(ContactTreeLoader::Rows rows);
    // Deletes the nodes not taken.
    ~ContactTreeBuild();

    // Makes up to `budget` more nodes (skipped rows count as well); true once every row is placed.
    bool step(qsizetype budget);
    bool isDone() const;
    // The top-level nodes made so far, in the tree's order; the build no longer owns them.
    QList<QTreeWidgetItem *> takeTopLevel();
    // The directory nodes by ID (valid while the nodes live, taken or not).
    const QHash<qint64, QTreeWidgetItem *> &directories() const { return m_directories; }

private:
    QTreeWidgetItem *place(qint64 id, qint64 parentId, const QString &text);

    ContactTreeLoader::Rows m_rows;
    qsizetype m_nextDirectory = 0;
    qsizetype m_nextContact = 0;
    QIcon m_closed;
    QHash<qint64, QTreeWidgetItem *> m_directories;
    QList<QTreeWidgetItem *> m_topLevel;
};
