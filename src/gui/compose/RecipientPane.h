#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class EditorDraft;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
class RecipientList;
class RecipientSortModel;
struct ShellContext;

// The recipient half of the message editor: the number box with its buttons, the list of
// recipients with its menu, and what the list does with files (import, export, print) and with the
// other subsystems' windows (address book, number generator, filter, location). Every change marks
// the draft as changed.
class RecipientPane final : public QWidget
{
    Q_OBJECT
public:
    // A text-only tool button as the editor's bars have them (the tip is the text when empty).
    static QToolButton *textButton(QWidget *parent, const QString &name, const QString &text, const QString &tip);
    // `content` gives the message text as typed, for the exports.
    RecipientPane(ShellContext &context, EditorDraft &draft, std::function<QString()> content, QWidget *parent);

    QTableView *list() const { return m_list; }

    // "添加": the number in the box joins the list (with its contact's name).
    void ComADD_Click();
    // The same for a number given, as a reply adds its senders; the box is left empty.
    void addNumbers(const QStringList &numbers);
    // "添加收件人": the recipient dialog adding rows; changing the list's current row.
    void addRecipient();
    void changeRecipient();
    // "通信簿": the address book as a recipient picker.
    void pickFromAddressBook();
    // "批量生成", "筛选过滤" and "开户地": the number tools on the recipient list.
    void generateNumbers();
    void filterNumbers();
    void locateNumber();
    void removeSelected();
    void setSelectedState(int state);
    void importText();
    void importXlsx();
    void exportText();
    void exportXlsx();
    void printList();

    // The reply columns hidden, the report column shown when the list has reports.
    void showColumns(bool reports);
    void showReplyColumns();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *toolButton(const QString &name, const QString &text, const QString &tip = QString());
    void buildMenu(QMenu *files);
    QList<int> selectedRows() const;
    RecipientList &recipients() const;
    // Runs a window of another subsystem on the list; a change marks the draft.
    void changeThrough(const std::function<void()> &window);
    void notProvided();
    void importFile(bool xlsx);
    void exportFile(bool xlsx);
    void updateButtons();

    ShellContext &m_context;
    EditorDraft &m_draft;
    std::function<QString()> m_content;
    RecipientSortModel *m_sorted;
    QLineEdit *m_code;
    QToolButton *m_add;
    QTableView *m_list;
    QMenu *m_listMenu;
    QList<QToolButton *> m_needRows; // enabled only with at least one recipient
};
