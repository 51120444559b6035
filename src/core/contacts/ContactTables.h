#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QSqlQuery;
class cHztoSM;

// The address book tables: Linker_Info (directories and contacts in one identifier space, each
// pointing to its parent directory, 0 for the root) and the category list Linker_Sort. Holds the
// rules every window keeps: which contacts an operator sees, the order the directory tree is built
// in, and what a delete may remove. Values are always bound.
class ContactTables final
{
public:
    // Linker_Info.UNIT_list
    enum RowKind { ContactRow = 0, DirectoryRow = 1 };
    // Linker_Info.Sex
    enum SexCode { Male = 0, Female = 1, UnknownSex = 2 };
    static constexpr qint64 RootId = 0;

    // The messages of the delete rules, for the windows that show them.
    static inline const QString RootDeleteRefused = QStringLiteral("不可以删除根目录");
    static inline const QString LowestFirstMessage = QStringLiteral("你必须从最低级目录删除！");
    static inline const QString SharedConfirmation
        = QStringLiteral("目录中有共享，你只能删除现有的记录，确定要删除吗！");

    struct Directory
    {
        qint64 id = 0;
        QString name; // Link_men
        qint64 parentId = 0; // UNIT_Relative
    };

    // A contact as the main window's tree shows it.
    struct ContactNode
    {
        qint64 id = 0;
        QString view; // Link_View
        qint64 parentId = 0;
        int sex = Male;
    };

    struct NumberOwner
    {
        qint64 id = 0;
        QString name; // Link_men
        QString number; // Link_Tel as stored
    };

    struct BirthdayContact
    {
        QString name; // Link_men as stored
        QDate birthday;
        QString number; // Link_Tel as stored
    };

    struct Category
    {
        qint64 id = 0;
        QString name;
    };

    enum class DirectoryDeleteOutcome {
        Deletable, // checkDirectoryDelete() only: the directory may be deleted
        RefusedRoot, // the root is no row and is never deleted
        RefusedHasSubdirectory, // LowestFirstMessage
        NotFound, // no directory with that ID
        NeedsSharedConfirmation, // other operators' private contacts inside: ask SharedConfirmation
        DeletedDirectory, // the directory row and every contact in it are gone
        DeletedVisibleContacts, // only the contacts the operator sees are gone; the directory stays
        Failed, // a statement failed; nothing changed
    };

    struct DirectoryDeleteResult
    {
        DirectoryDeleteOutcome outcome = DirectoryDeleteOutcome::Failed;
        int hiddenContacts = 0; // contacts in the directory the operator cannot see
        QList<qint64> deletedContacts; // IDs of the contacts removed, for the trees
    };

    explicit ContactTables(QSqlDatabase db);

    QSqlDatabase database() const { return m_db; }
    QString lastError() const { return m_lastError; }

    // View keys: "ID" + the row's ID; the address book's root node is "ID0". idOfKey gives the ID
    // back (0 for the root) and -1 for a text that is no such key.
    static QString keyOf(qint64 id);
    static qint64 idOfKey(const QString &key);

    // An operator sees the shared contacts (Personally 0) and his own private ones. visibleSql()
    // is a condition for a WHERE clause; bindVisible() binds the operator after prepare().
    static QString visibleSql();
    static void bindVisible(QSqlQuery &query, qint64 operatorId);
    static bool isVisibleTo(qint64 personally, qint64 operatorId);

    // Every directory, parents before children, so each can be added as the last child of a node
    // that is already there. Siblings keep the table's order (by parent, then ID). A directory
    // whose parent is missing, and everything below it, is left out.
    QList<Directory> directoryTree() const;
    // The contacts the operator sees, by ID (the main window's contact tree).
    QList<ContactNode> visibleContacts(qint64 operatorId) const;

    // Every column of one row (directory or contact); empty when there is no such row.
    QVariantMap row(qint64 id) const;

    // The first row (any kind, any operator) whose Link_Tel is exactly the number.
    std::optional<NumberOwner> ownerOfNumber(const QString &number) const;
    // Its name, or "" when no row has the number.
    QString nameOfNumber(const QString &number) const;

    // Contacts of every operator born on the day's month and day (any year), by ID. Birthdays
    // are read as text "yyyy-MM-dd" (a time after it, "yyyy-M-d" and "/" separators are accepted
    // as well); a text that is no date is ignored.
    QList<BirthdayContact> birthdaysOn(const QDate &day) const;

    // Deleting a directory. checkDirectoryDelete() tells the windows, before they ask the operator,
    // whether the directory may go at all (Deletable, RefusedRoot, RefusedHasSubdirectory or
    // NotFound). deleteDirectory() checks the same again, then counts the contacts the
    // operator cannot see: none, and the directory goes with its contacts; some, and it returns
    // NeedsSharedConfirmation without deleting, until called again with sharedConfirmed, when it
    // deletes only the contacts the operator sees and keeps the directory.
    DirectoryDeleteOutcome checkDirectoryDelete(qint64 directoryId) const;
    int hiddenContactCount(qint64 directoryId, qint64 operatorId) const;
    DirectoryDeleteResult deleteDirectory(qint64 directoryId, qint64 operatorId, bool sharedConfirmed = false);

    // Deletes a contact only when the operator sees it; true when a row went.
    bool deleteContact(qint64 contactId, qint64 operatorId);

    // A new directory below the root or an existing directory, named by the trimmed text; the
    // creating operator goes into User_ID. Returns the new ID, or 0 for an empty name, a missing
    // parent or a failed insert.
    qint64 addDirectory(qint64 parentId, const QString &name, qint64 userId);
    // The root and contacts cannot be renamed; the name is trimmed and must not be empty.
    bool renameDirectory(qint64 directoryId, const QString &name);

    // A new contact from column name → value (names as in Linker_Info; UNIT_list and ID are set
    // here). A QDate (Birthday) is stored as "yyyy-MM-dd"; texts exactly as given. Unknown columns,
    // or a directory that does not exist, refuse the whole insert. Returns the new ID or 0.
    qint64 addContact(const QVariantMap &fields);
    // Changes the given columns of a contact (moving it is a new UNIT_Relative); same checks.
    // A birthday given as an invalid QDate or a null value is stored as no value (NULL), never as
    // a made-up date.
    bool updateContact(qint64 contactId, const QVariantMap &fields);

    // Moves the contacts the operator sees into the directory (0: the root), all in one
    // transaction. Returns the IDs that really moved, in the order given; IDs of directories,
    // missing rows or other operators' private contacts are left where they are. Nothing moves
    // when the target directory does not exist or a statement fails.
    QList<qint64> moveContacts(const QList<qint64> &contactIds, qint64 directoryId, qint64 operatorId);

    // The recipients of a message to a whole directory: its contacts and those of every
    // subdirectory at any depth, depth first (a subdirectory's contacts come where the
    // subdirectory's row comes, rows by ID). Only contacts the operator sees; a contact without a
    // mobile number is skipped, and a number (trimmed) comes only once, with the first contact
    // that has it.
    QList<NumberOwner> directoryRecipients(qint64 directoryId, qint64 operatorId) const;
    // The default e-mail addresses (Email1, trimmed, non-empty) of the contacts the operator sees
    // directly in the directory, by ID.
    QStringList directoryEmails(qint64 directoryId, qint64 operatorId) const;

    // The columns whose pinyin initials are kept in a companion column named column + "_PY".
    static const QStringList &initialsSourceColumns();
    // Sets the companion column of every source column present in `fields` to its initials.
    static void fillInitials(QVariantMap &fields, const cHztoSM &pinyin);

    // Linker_Sort: the categories the contact editor offers, in table order.
    QList<Category> categories() const;
    qint64 addCategory(const QString &name);
    bool deleteCategory(qint64 id);

private:
    bool exec(QSqlQuery &query) const;
    bool isDirectory(qint64 id) const;
    bool parentExists(const QVariantMap &fields) const;
    bool knownColumns(const QVariantMap &fields) const;

    QSqlDatabase m_db;
    mutable QSet<QString> m_columns; // writable columns of Linker_Info
    mutable QString m_lastError;
};
