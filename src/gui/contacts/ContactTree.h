#pragma once

#include "DirectoryActions.h"
#include "core/contacts/ContactTreeLoader.h"
#include "core/shell/OperatorRights.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

class ContactTreeBuild;
class ContactTreeLoader;
class MessageEditorHook;
class QTimer;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
struct ShellContext;

// The main window's contact tree (TreeLinker): every directory and the contacts the operator sees,
// and its pop-up menu "通信簿menu" for sending, mailing, opening, adding and deleting.
class ContactTree final : public QObject
{
    Q_OBJECT
public:
    // The node tag: how every command tells a directory node from a contact node.
    enum class NodeKind : int { Contact = 0, Directory = 1 };
    static constexpr int KeyRole = Qt::UserRole; // "ID" + the row's ID
    static constexpr int KindRole = Qt::UserRole + 1;

    static inline const QString NoMobileNumbers = QStringLiteral("没有有效的手机号码！");
    static inline const QString InvalidMobileNumber = QStringLiteral("不是有效的手机号码！");

    // `editor` opens the message editor with the recipients (may be null: sending then says it is
    // not there yet).
    ContactTree(ShellContext &context, QTreeWidget *tree, MessageEditorHook *editor, QWidget *parent);
    ~ContactTree() override;

    // Fills the tree anew from the tables; open directories and the selection stay. A small
    // address book is read and shown at once. A large one is read on a thread of its own and its
    // nodes made a batch at a time while the window keeps answering; the tree shows the old nodes
    // until the new ones replace them in one step, and rebuilt() follows. A rebuild asked for
    // meanwhile supersedes the running one.
    void rebuild();
    // Whether a rebuild is still under way (its nodes not yet shown).
    bool isRebuilding() const;
    // Address books up to this many rows are rebuilt at once.
    static constexpr qint64 RebuildAtOnce = 2000;
    // Nodes made, or old nodes deleted, per turn of the event loop.
    static constexpr qsizetype NodesPerTurn = 4000;
    QMenu *menu() const { return m_menu; }
    QTreeWidget *tree() const { return m_tree; }
    // The node of a row; null when the tree has none.
    QTreeWidgetItem *node(qint64 id) const;

    // The menu's commands; each acts on the selected node.
    void sendMessage();
    void sendMail();
    void dial();
    void open();
    void addDirectory();
    void addContact();
    void remove();
    void openAddressBook();
    void findContact();

    // How the dialogs opened from here are shown (tests fill and confirm them instead).
    void setDialogRunner(DirectoryActions::DialogRunner runner) { m_run = std::move(runner); }

signals:
    // The tree shows the nodes of the last rebuild.
    void rebuilt();

private:
    void buildMenu();
    QTreeWidgetItem *selectedNode() const;
    static qint64 idOf(const QTreeWidgetItem *node);
    static bool isDirectory(const QTreeWidgetItem *node);
    // The directory a new contact or directory goes into: the node itself, or a contact's directory.
    std::pair<qint64, QString> directoryOf(const QTreeWidgetItem *node) const;
    bool allowed(Right right) const;
    qint64 operatorId() const;
    DirectoryActions directoryActions() const;
    void openUrl(const QUrl &url);
    void select(qint64 id);
    // Drops the nodes of a rebuild under way (they go to the bin).
    void dropBuild();
    void rowsLoaded(const ContactTreeLoader::Rows &rows);
    // One turn of the background work: old nodes deleted, new ones made, shown when complete.
    void turn();
    // Deletes up to `budget` old nodes, taking what it used from the budget.
    void emptyBin(qsizetype &budget);
    // Puts the finished nodes in place of the old ones, with open directories and selection kept.
    void showBuilt(ContactTreeBuild &build);
    void setBusy(bool busy);

    ShellContext &m_context;
    QTreeWidget *m_tree;
    MessageEditorHook *m_editor;
    QWidget *m_parent;
    QMenu *m_menu = nullptr;
    DirectoryActions::DialogRunner m_run;
    ContactTreeLoader *m_loader = nullptr;
    std::unique_ptr<ContactTreeBuild> m_build; // nodes of a large rebuild being made
    QList<QTreeWidgetItem *> m_bin; // old nodes deleted a batch at a time
    QTimer *m_turn = nullptr;
    std::optional<qint64> m_selectAfterRebuild; // a node chosen while the rebuild runs
};
