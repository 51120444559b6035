#pragma once

#include <QString>
#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
struct ShellContext;

// The directory side of the address book: "添加" and "删除" above the directory tree
// ("TreeView1", the root first), and the commands on directories.
class DirectoryPane final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString RootText = QStringLiteral(" 联系人（根目录）");
    // The hint after a directory was added or renamed.
    static inline const QString SavedText = QStringLiteral("目录保存成功！");

    // `hints` is shown the pointer entering and leaving the buttons (their "hint" property).
    DirectoryPane(ShellContext &context, QObject *hints, QWidget *parent);

    QTreeWidget *tree() const { return m_tree; }
    void setMenu(QMenu *menu) { m_menu = menu; }

    // Fills the tree from the table and makes the given directory (else the root) current.
    void fill(qint64 selectId);
    QTreeWidgetItem *item(qint64 directoryId) const;
    qint64 currentId() const;
    QString currentName() const;

    // Each shows its hint, then tests the right; the tree follows a change.
    void addDirectory();
    void renameDirectory();
    void deleteDirectory();

signals:
    void directoryChosen(qint64 id);
    void hint(const QString &text);
    // Directories changed (the main window's contact tree follows).
    void directoriesChanged();
    // A directory went with its contacts: the list must be read again.
    void contactsRemoved();

private:
    bool allowed();

    ShellContext &m_context;
    QTreeWidget *m_tree;
    QMenu *m_menu = nullptr;
};
