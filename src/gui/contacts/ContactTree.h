#pragma once

#include "DirectoryActions.h"
#include "core/shell/OperatorRights.h"

#include <QObject>

class MessageEditorHook;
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

    // Clears the tree and fills it from the tables; open directories and the selection stay.
    void rebuild();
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

    ShellContext &m_context;
    QTreeWidget *m_tree;
    MessageEditorHook *m_editor;
    QWidget *m_parent;
    QMenu *m_menu = nullptr;
    DirectoryActions::DialogRunner m_run;
};
