#pragma once

#include "core/compose/RecipientList.h"
#include "core/contacts/ContactQuery.h"
#include "core/shell/OperatorRights.h"

#include <QDialog>
#include <QList>
#include <optional>

class ContactIconModel;
class ContactListModel;
class MessageEditorHook;
class PrintPreview;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct ShellContext;

// "通信簿": the address book window. A directory tree on the left, the contacts of the chosen
// directory or of a search on the right, the search bar, the letter bar and the commands on
// contacts and directories. Opened modally in one of its modes: normal, as the message editor's
// recipient picker, or as the memo editor's pick of a contact's name or mobile number.
class Frm_TXB final : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Normal, RecipientPicker, MemoName, MemoNumber };

    // What a memo pick hands back: the contact and, for MemoNumber, its mobile number.
    struct MemoPick
    {
        qint64 id = 0;
        QString name;
        QString number;
    };

    static inline const QString RootText = QStringLiteral(" 联系人（根目录）");
    static inline const QString Ready = QStringLiteral("就绪");
    static inline const QString ChooseContact = QStringLiteral("请选择联系人");

    Frm_TXB(ShellContext &context, Mode mode, QWidget *parent = nullptr);
    ~Frm_TXB() override;

    Mode mode() const { return m_mode; }
    // Where "发送短信" hands the chosen contacts; without one, sending is not available.
    void setEditorHook(MessageEditorHook *editor) { m_editor = editor; }

    // Refills the list from the current query (ListCondition).
    void FindUNIT();
    // Shows or hides the search bar.
    void Vs_lookup_Click();
    // Opens the contact editor on the selected row.
    void VsN_Edit_data_Click();

    // The recipients chosen in picker mode ("导入-->收件人列表"); empty otherwise.
    const QList<RecipientList::Row> &pickedRecipients() const { return m_picked; }
    // The contact chosen in memo-pick mode, when the window closed by a pick.
    std::optional<MemoPick> memoPick() const { return m_memoPick; }

    // Controls the other windows and the tests reach.
    QTreeWidget *TreeView1() const { return m_tree; }
    QTableView *ListView1() const { return m_list; }
    QTreeWidget *ListView2() const { return m_recipients; }
    ContactListModel *contacts() const { return m_model; }
    QString statusText(int panel) const;

    // The commands, as the toolbar, the menus and the keys run them.
    void addContact();
    void deleteContacts();
    void moveContacts();
    void addDirectory();
    void renameDirectory();
    void deleteDirectory();
    void sendMessage();
    void sendEmail();
    void dial();
    void numberLocation();
    // The do-not-send list window.
    void optOutList();
    void printContacts();
    void importCsv();
    void importDat();
    void exportContacts();
    void search();
    void allRecords();
    void searchLetter(int letter); // 0 "全部", 1-26 "A"-"Z"
    void selectAll();
    void invertSelection();
    void addToRecipients();
    void removeFromRecipients();
    void importToRecipients();
    // Search as you type: runs the search for the text typed so far (the typing pause ends it).
    void searchAsTyped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void buildMenus();
    QWidget *buildToolBar();
    QWidget *buildSearchBar();
    QWidget *buildLetterBar();
    QWidget *buildRecipientFrame();
    QAction *action(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut,
        void (Frm_TXB::*command)());
    QToolButton *toolButton(const QString &name, const QString &text, const QString &tip, const QString &hint);

    void fillTree(qint64 selectId);
    QTreeWidgetItem *treeItem(qint64 directoryId) const;
    qint64 currentDirectoryId() const;
    QString currentDirectoryName() const;
    void directoryClicked(QTreeWidgetItem *item);
    void rowClicked(const QModelIndex &index);
    void rowActivated(const QModelIndex &index);
    void fieldChanged(int index);
    void initialsToggled(bool on);
    void sexChosen(int index);

    void load(const ContactQuery &query);
    bool allowed(Right right);
    void showHint(const QString &text);
    void updateCount();
    void updateRecipientCount();
    QList<int> selectedRows() const;
    // Whether the list has rows and the focused row is selected, as most commands require; says
    // "请选择联系人" otherwise.
    bool focusedRowSelected();
    void selectRow(int row);
    void openEditor(qint64 contactId, int row);
    void contactSaved(qint64 id, bool added);
    void addRecipient(int row);
    void removeRecipient(qint64 id);
    void pickForMemo(int row);
    void contactsChanged();
    void notProvided();
    void openDialler(qint64 contactId);
    void openNumberLocation(const QString &number);
    void help();
    void about();

    ShellContext &m_context;
    Mode m_mode;
    MessageEditorHook *m_editor = nullptr;
    ContactListModel *m_model = nullptr;
    ContactIconModel *m_icons = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableView *m_list = nullptr;
    QWidget *m_searchBar = nullptr;
    QComboBox *m_field = nullptr;
    QComboBox *m_match = nullptr;
    QLineEdit *m_text = nullptr;
    QComboBox *m_sex = nullptr;
    QCheckBox *m_initials = nullptr;
    QButtonGroup *m_letters = nullptr;
    QToolButton *m_findButton = nullptr;
    QWidget *m_recipientFrame = nullptr;
    QTreeWidget *m_recipients = nullptr;
    QLabel *m_recipientCount = nullptr;
    QList<QLabel *> m_panels;
    QMenu *m_treeMenu = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QTimer *m_typing = nullptr;
    PrintPreview *m_print = nullptr;
    int m_lastSortColumn = -1;
    Qt::SortOrder m_lastSortOrder = Qt::AscendingOrder;
    QList<RecipientList::Row> m_picked;
    std::optional<MemoPick> m_memoPick;
};
