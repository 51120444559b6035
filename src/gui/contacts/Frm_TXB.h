#pragma once

#include "core/compose/RecipientList.h"
#include "core/contacts/ContactListModel.h"
#include "core/contacts/ContactQuery.h"
#include "core/shell/OperatorRights.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class AddressBookMenus;
class ContactHandOffs;
class ContactIconModel;
class ContactSearchBar;
class DirectoryPane;
class MessageEditorHook;
class QLabel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class RecipientPickFrame;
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

    static inline const QString Ready = QStringLiteral("就绪");
    static inline const QString ChooseContact = QStringLiteral("请选择联系人");
    // Panel 1 after a directory was deleted.
    static inline const QString DataSavedText = QStringLiteral("数据保存成功！");

    Frm_TXB(ShellContext &context, Mode mode, QWidget *parent = nullptr);
    ~Frm_TXB() override;

    Mode mode() const { return m_mode; }
    // Where "发送短信" hands the chosen contacts; without one, sending is not available.
    void setEditorHook(MessageEditorHook *editor);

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
    QTreeWidget *TreeView1() const;
    QTableView *ListView1() const { return m_list; }
    QTreeWidget *ListView2() const;
    ContactSearchBar *searchBar() const { return m_searchBar; }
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

    void rowClicked(const QModelIndex &index);
    void rowActivated(const QModelIndex &index);

    void load(const ContactQuery &query);
    bool allowed(Right right);
    void showHint(const QString &text);
    void updateCount();
    QList<int> selectedRows() const;
    QList<ContactListModel::Row> chosenRows() const;
    // Whether the list has rows and the focused row is selected, as most commands require; says
    // "请选择联系人" otherwise.
    bool focusedRowSelected();
    void selectRow(int row);
    void openEditor(qint64 contactId, int row);
    void contactSaved(qint64 id, bool added);
    void pickForMemo(int row);
    void contactsChanged();
    void directoryDeleted();

    ShellContext &m_context;
    Mode m_mode;
    MessageEditorHook *m_editor = nullptr;
    std::unique_ptr<ContactHandOffs> m_handOffs;
    ContactListModel *m_model = nullptr;
    ContactIconModel *m_icons = nullptr;
    DirectoryPane *m_dirs = nullptr;
    QTableView *m_list = nullptr;
    AddressBookMenus *m_menus = nullptr;
    ContactSearchBar *m_searchBar = nullptr;
    RecipientPickFrame *m_pickFrame = nullptr;
    QList<QLabel *> m_panels;
    int m_lastSortColumn = -1;
    Qt::SortOrder m_lastSortOrder = Qt::AscendingOrder;
    QList<RecipientList::Row> m_picked;
    std::optional<MemoPick> m_memoPick;
};
