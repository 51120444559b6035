#pragma once

#include <QTreeWidget>
#include <array>

// TreeSMS: the five message folders in fixed order. Nodes 1 to 3 keep a count (unread inbox,
// pending, queued) and show it in their text.
class FolderTree final : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FolderTree(QWidget *parent = nullptr);

    // The folder (1 … 5) of the selected node, 0 when none is selected.
    int selectedFolder() const;
    void selectFolder(int folder);
    // No folder highlighted (while the system is locked).
    void clearFolder();

    qint64 count(int folder) const;
    // Stores the count and rebuilds the node's text; false when it did not change.
    bool setCount(int folder, qint64 count);
    QTreeWidgetItem *node(int folder) const;

signals:
    // A node was chosen by the user (click or keys).
    void folderChosen(int folder);

private:
    std::array<qint64, 3> m_counts {};
};
