/*
 * Reads and writes operators in USER_Info through prepared queries on the given connection.
 * select() is the single reader: it fetches ID, name, type, stored password and the thirteen right
 * columns in OperatorRights::all() order, and all, byId and login build on it. The writers bind
 * right values in that same order, turn a password into a hash or a null through storedPassword,
 * and refuse duplicate trimmed names through nameInUse. A failing query leaves its driver text in
 * m_lastError, which is mutable so that const readers can set it too.
 */
#include "OperatorTable.h"

#include "PasswordHash.h"
#include "core/store/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// Joins the right column names in all() order, and every query that lists rights uses it, so bound
// values and read positions line up with the OperatorRights::Flags indexes.
QString rightColumns()
{
    QStringList columns;
    for (Right r : OperatorRights::all())
        columns << OperatorRights::columnName(r);
    return columns.join(QStringLiteral(", "));
}
} // namespace

OperatorTable::OperatorTable(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QList<OperatorTable::Operator> OperatorTable::select(const QString &where, const QVariant &value) const
{
    QList<Operator> result;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The where clause is pasted in as text, and its one placeholder is bound only when a clause
    // is given. ORDER BY ID returns the rows in ID order.
    q.prepare(QStringLiteral("SELECT ID, User_Name, User_Type, User_Password, %1 FROM USER_Info %2 ORDER BY ID")
                  .arg(rightColumns(), where));
    if (!where.isEmpty())
        q.addBindValue(value);
    // On failure the list comes back empty, the same as when no row matched; only m_lastError
    // tells the two apart.
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return result;
    }
    while (q.next()) {
        Operator op;
        op.id = q.value(0).toLongLong();
        op.name = q.value(1).toString();
        op.userType = q.value(2).toInt();
        op.password = q.value(3);
        // Rights start at column 4, after ID, name, type and password; only the value 1 counts as
        // granted, so NULL or 2 read as not granted.
        for (int i = 0; i < OperatorRights::Count; ++i)
            op.rights[i] = q.value(4 + i).toInt() == 1;
        result << op;
    }
    return result;
}

QList<OperatorTable::Operator> OperatorTable::all() const
{
    return select(QString(), QVariant());
}

std::optional<OperatorTable::Operator> OperatorTable::byId(qint64 id) const
{
    const QList<Operator> rows = select(QStringLiteral("WHERE ID=?"), id);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool OperatorTable::nameInUse(const QString &name, qint64 exceptId) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Both sides are trimmed, so "ann " and "ann" collide. Insert passes the default exceptId of
    // 0, having no row of its own to skip.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM USER_Info WHERE TRIM(User_Name)=? AND ID<>?"));
    q.addBindValue(name.trimmed());
    q.addBindValue(exceptId);
    if (!q.exec() || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return q.value(0).toLongLong() > 0;
}

QVariant OperatorTable::storedPassword(const QString &password) const
{
    // An empty password is stored as a null string value, which verify accepts only for an empty
    // entry.
    if (password.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return PasswordHash::hash(password);
}

qint64 OperatorTable::insert(const QString &name, const QString &password, const OperatorRights::Flags &rights)
{
    if (nameInUse(name)) {
        m_lastError = NameInUseMessage;
        return -1;
    }
    const QVariant stored = storedPassword(password.trimmed());
    // A null result means no password; a non-null empty one is PasswordHash::hash reporting
    // failure.
    if (!stored.isNull() && stored.toString().isEmpty()) {
        m_lastError = QStringLiteral("password hashing failed");
        return -1;
    }
    QStringList marks;
    for (int i = 0; i < OperatorRights::Count; ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(m_db);
    // The dialect appends whatever makes the engine return the new ID, which insertedId reads back
    // after exec.
    q.prepare(QStringLiteral("INSERT INTO USER_Info (User_Name, User_Password, %1) VALUES (?, ?, %2)")
                  .arg(rightColumns(), marks.join(QStringLiteral(", ")))
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    q.addBindValue(name.trimmed());
    q.addBindValue(stored);
    for (bool granted : rights)
        q.addBindValue(granted ? 1 : 0);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return -1;
    }
    return SqlDialect::insertedId(q);
}

bool OperatorTable::update(
    qint64 id, const QString &name, const std::optional<QString> &password, const OperatorRights::Flags &rights)
{
    if (nameInUse(name, id)) {
        m_lastError = NameInUseMessage;
        return false;
    }
    // Placeholders are collected in bind order: the name, then the password only when one is
    // given, then the rights, and the ID last for the WHERE.
    QStringList sets { QStringLiteral("User_Name=?") };
    QVariant stored;
    if (password) {
        stored = storedPassword(password->trimmed());
        if (!stored.isNull() && stored.toString().isEmpty()) {
            m_lastError = QStringLiteral("password hashing failed");
            return false;
        }
        sets << QStringLiteral("User_Password=?");
    }
    for (Right r : OperatorRights::all())
        sets << OperatorRights::columnName(r) + QStringLiteral("=?");
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE USER_Info SET %1 WHERE ID=?").arg(sets.join(QStringLiteral(", "))));
    q.addBindValue(name.trimmed());
    if (password)
        q.addBindValue(stored);
    for (bool granted : rights)
        q.addBindValue(granted ? 1 : 0);
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool OperatorTable::remove(qint64 id)
{
    if (id == SuperUserId)
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM USER_Info WHERE ID=?"));
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

OperatorTable::LoginResult OperatorTable::login(
    qint64 operatorId, const QString &password, OperatorSession *session) const
{
    if (operatorId <= 0)
        return LoginResult::NoName;
    const std::optional<Operator> op = byId(operatorId);
    // An ID with no row answers WrongPassword, the same as a bad password.
    if (!op || !PasswordHash::verify(op->password, password))
        return LoginResult::WrongPassword;
    if (session) {
        session->User_ID = op->id;
        session->User_Name = op->name.trimmed();
        session->superUser = op->isSuperUser();
        session->rights = op->rights;
    }
    return LoginResult::Ok;
}

OperatorTable::PasswordChange OperatorTable::changePassword(
    qint64 operatorId, const QString &oldPassword, const QString &newPassword, const QString &confirmation)
{
    const std::optional<Operator> op = byId(operatorId);
    if (!op || !PasswordHash::verify(op->password, oldPassword))
        return PasswordChange::WrongOld;
    // The old password is checked first, so a wrong old password reports WrongOld even when the
    // new password and its confirmation differ.
    if (newPassword != confirmation)
        return PasswordChange::Mismatch;
    const QVariant stored = storedPassword(newPassword);
    if (!stored.isNull() && stored.toString().isEmpty())
        return PasswordChange::Failed;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE USER_Info SET User_Password=? WHERE ID=?"));
    q.addBindValue(stored);
    q.addBindValue(operatorId);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return PasswordChange::Failed;
    }
    return PasswordChange::Changed;
}
