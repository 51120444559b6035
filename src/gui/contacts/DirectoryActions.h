#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
struct ShellContext;

// The directory operations the address book window and the main window's contact tree share:
// add, rename and delete a directory (the name dialog and the delete rules), and the directory
// chooser that moves contacts or picks a contact's directory. Each asks the operator, changes the
// table, and reports what really changed; the callers refresh their views from that.
class DirectoryActions final
{
public:
    enum class Caller { AddressBook, MainWindow };
    // Shows a dialog modally and returns its result; tests fill the dialog and confirm it instead.
    using DialogRunner = std::function<int(QDialog &)>;

    static inline const QString AddCaption = QStringLiteral("添加联系人目录");
    static inline const QString RenameCaption = QStringLiteral("修改联系人目录");
    static inline const QString MoveCaption = QStringLiteral("联系人记录移动");
    static inline const QString ChooseCaption = QStringLiteral("选择联系人目录");

    DirectoryActions(ShellContext &context, QWidget *parent, Caller caller);

    // The new directory's ID; 0 when cancelled or refused. `underContact`: the operator chose a
    // contact, and the parent is that contact's directory (the note then quotes it as ‘…’).
    qint64 addDirectory(qint64 parentId, const QString &parentName, bool underContact = false);
    // True when the directory was renamed (the root never is).
    bool renameDirectory(qint64 directoryId, const QString &currentName);
    // True when anything was deleted (the directory, or only the contacts the operator sees).
    bool deleteDirectory(qint64 directoryId);
    // The directory chooser (Frm_Data_move) with the given caption; the chosen directory's ID
    // (0 for the root) and name, or nothing when cancelled.
    struct Choice
    {
        qint64 id = 0;
        QString name;
    };
    std::optional<Choice> chooseDirectory(const QString &caption);
    // Moves the contacts the operator may see into the directory; the IDs that really moved (a
    // failure says why and moves nothing). The caller reports the move to the operator.
    QList<qint64> moveContacts(const QList<qint64> &contactIds, qint64 directoryId);

    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

private:
    qint64 operatorId() const;
    void treeChanged();

    DialogRunner m_run;
    ShellContext &m_context;
    QWidget *m_parent;
    Caller m_caller;
};
