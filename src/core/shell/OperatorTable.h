#pragma once

#include "OperatorRights.h"
#include "OperatorSession.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// Table USER_Info: operators, their password hashes and their rights. The operator with ID 1 is
// the super user and cannot be deleted.
class OperatorTable final
{
public:
    static constexpr qint64 SuperUserId = 1;

    struct Operator
    {
        qint64 id = 0;
        QString name;
        int userType = 0;
        OperatorRights::Flags rights {};
        QVariant password; // the stored hash, or null
        bool isSuperUser() const { return userType == 1; }
    };

    enum class LoginResult { NoName, WrongPassword, Ok };
    enum class PasswordChange { WrongOld, Mismatch, Changed, Failed };

    explicit OperatorTable(QSqlDatabase db);

    static inline const QString NameInUseMessage = QStringLiteral("用户名已存在！");

    // Every operator in table order.
    QList<Operator> all() const;
    std::optional<Operator> byId(qint64 id) const;

    // Whether another operator than `exceptId` already has the name (both trimmed). Tables made by
    // the old program may hold a name twice; no new operator and no renaming adds a second one.
    bool nameInUse(const QString &name, qint64 exceptId = 0) const;

    // A new operator (no User_Type, so never a super user). Name and password are trimmed; an
    // empty password means none. Returns the new ID, or -1 (also for a name in use).
    qint64 insert(const QString &name, const QString &password, const OperatorRights::Flags &rights);
    // Changes name and rights; the password only when `password` holds a value (trimmed; empty
    // means none). Refuses a name another operator has.
    bool update(
        qint64 id, const QString &name, const std::optional<QString> &password, const OperatorRights::Flags &rights);
    // Refuses the super user.
    bool remove(qint64 id);

    // The login window's check of the chosen entry, by its ID (0: nothing chosen), so that of two
    // operators with one name each logs in as himself. A null password matches only an empty
    // entry. Fills the session (all but Unit_Name; the name trimmed) on success.
    LoginResult login(qint64 operatorId, const QString &password, OperatorSession *session) const;

    // The password dialog: the old password must match; new and confirmation must agree.
    PasswordChange changePassword(
        qint64 operatorId, const QString &oldPassword, const QString &newPassword, const QString &confirmation);

    QString lastError() const { return m_lastError; }

private:
    QList<Operator> select(const QString &where, const QVariant &value) const;
    QVariant storedPassword(const QString &password) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
