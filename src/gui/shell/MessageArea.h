#pragma once

#include "core/store/MessageStore.h"

#include <QWidget>

class FolderTree;
class ListSmsModel;
class MainStatusBar;
class MessageListView;
class PreviewPane;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
struct ShellContext;

// The main window's message page: the folder tree over the contacts tree, the list of the chosen
// folder with its preview, and the loading of folders, rows and counts into them.
class MessageArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageArea)
public:
    MessageArea(
        ShellContext &context, MainStatusBar &status, QToolBar *toolBar, QMenu *stateMenu, QWidget *parent = nullptr);

    // Loads folder 1 … 5 into the list.
    void Load_SMS(int folder);
    // As a click on the folder's node: the node selected, the folder loaded.
    void chooseFolder(int folder);
    // The folder of the last load (the list's tag), 0 before any.
    int shownFolder() const;
    int addMessageRow(qint64 id);
    void refreshMessageRow(qint64 id);
    void removeMessageRow(qint64 id);
    void removeMessageRows(const QList<qint64> &ids);
    void showMessageRow(int row);
    void recountFolders();
    void refreshFolderCounts();
    void showFolderCounts(const MessageStore::FolderCounts &counts);
    // Counts over every operator, before anyone has logged in.
    void showCountsOfAll();
    // Nothing of a locked session stays: no folder highlighted, no rows, no preview, no contacts.
    void clearAll();

    // Tab order: folder tree, message list, preview text, contacts tree.
    QList<QWidget *> panes() const;
    FolderTree *tree() const { return m_tree; }
    QTreeWidget *contacts() const { return m_contacts; }
    MessageListView *list() const { return m_list; }
    ListSmsModel *model() const { return m_model; }
    PreviewPane *preview() const { return m_preview; }

signals:
    // A folder is about to load: the commands of the folder selected in the tree apply now.
    void folderLoading();

private:
    void folderChosen(int folder);
    void showRowInPreview(int row, bool afterLoad);
    void setFolderStatus();
    void showCounts(const MessageStore::FolderCounts &counts);

    ShellContext &m_context;
    MainStatusBar &m_status;
    FolderTree *m_tree = nullptr;
    QTreeWidget *m_contacts = nullptr;
    MessageListView *m_list = nullptr;
    ListSmsModel *m_model = nullptr;
    PreviewPane *m_preview = nullptr;
    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_listSplitter = nullptr;
    bool m_loading = false;
};
