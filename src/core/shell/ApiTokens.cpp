/*
 * Issues, checks, lists and revokes the API tokens stored in SMS_ApiToken. create() validates the
 * name and the rights against the operator's current rights, then builds the selector and secret
 * from system randomness and stores only the SHA-256 hex of the whole token. verify() parses the
 * selector, looks up the row by it, compares hashes in constant time, and then intersects the
 * token's rights with what its operator holds now. Every store failure passes through failed()
 * into the mutable m_lastError, which the const methods can also set. Rights go to and from the
 * table as text through one name table, which fixes their order.
 */
#include "ApiTokens.h"

#include "OperatorSession.h"
#include "core/base/Clock.h"
#include "core/store/DbTime.h"
#include "core/store/SqlDialect.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>

#include <sodium.h>

namespace {

// 8 bytes give 16 hex digits of selector and 32 bytes give 64 of secret, so a well-formed token is
// 4 + 16 + 1 + 64 = 85 characters long.
constexpr qsizetype SelectorBytes = 8;
constexpr qsizetype SecretBytes = 32;
// The size of a SHA-256 digest; a stored hash that does not decode to this length is treated as a
// mismatch.
constexpr qsizetype DigestBytes = 32;

struct RightName
{
    ApiRight right;
    const char *name;
};

// The order of these rows fixes the order rightsText() writes, and the names are the only words
// parseRights() accepts.
constexpr RightName kRightNames[] = {
    { ApiRight::Send, "send" },
    { ApiRight::Read, "read" },
    { ApiRight::Admin, "admin" },
};

QByteArray randomBytes(qsizetype count)
{
    // The operating system's generator: what a token is worth rests on nobody guessing it.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// A token is 320 random bits, far beyond any search, so one unsalted SHA-256 is all its stored
// form needs; a slow password hash would only slow every request down.
QByteArray digestOf(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// Only lowercase digits pass, as toHex() produces; a token with uppercase hex is rejected rather
// than matched.
bool isLowerHex(QStringView text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// The selector of a well-formed token, else nothing.
std::optional<QString> selectorOf(const QString &token)
{
    const qsizetype prefix = ApiTokens::Prefix.size();
    const qsizetype selector = SelectorBytes * 2;
    // Checks the length, the prefix and the '_' at index 20 before reading any hex, so the mid()
    // calls below always have exactly 16 and 64 characters to look at.
    if (token.size() != prefix + selector + 1 + SecretBytes * 2 || !token.startsWith(ApiTokens::Prefix)
        || token.at(prefix + selector) != u'_')
        return std::nullopt;
    const QStringView s = QStringView(token).mid(prefix, selector);
    if (!isLowerHex(s) || !isLowerHex(QStringView(token).mid(prefix + selector + 1)))
        return std::nullopt;
    return s.toString();
}

// create() and revoke() both trim the name, so " ops " and "ops" refer to the same token.
QString storedName(const QString &name)
{
    return name.trimmed();
}

} // namespace

ApiTokens::ApiTokens(QSqlDatabase db)
    : m_db(db)
{
}

// Returns false so that a caller can record the error and fail in a single statement.
bool ApiTokens::failed(const QSqlError &error) const
{
    m_lastError = error;
    return false;
}

std::optional<bool> ApiTokens::nameInUse(const QString &name) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Revoked tokens free their name, so only rows still in force count.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM SMS_ApiToken WHERE Token_Name=? AND Revoked_Time IS NULL"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        failed(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toLongLong() > 0;
}

ApiTokens::Created ApiTokens::create(const QString &name, qint64 operatorId, ApiRightSet rights)
{
    Created result;
    const QString n = storedName(name);
    // Each refusal returns a copy of result with only the problem set, leaving id at 0 and token
    // empty.
    auto refuse = [&result](Problem p) {
        result.problem = p;
        return result;
    };
    if (n.isEmpty())
        return refuse(Problem::EmptyName);
    // Counted in code points, so a character outside the BMP counts once rather than as two UTF-16
    // units.
    if (n.toUcs4().size() > NameChars)
        return refuse(Problem::NameTooLong);
    if (!rights)
        return refuse(Problem::NoRights);
    // A missing operator and a failed read both give no value; the table's lastError() tells them
    // apart.
    OperatorTable operators(m_db);
    const std::optional<OperatorTable::Operator> op = operators.byId(operatorId);
    if (!op) {
        if (!operators.lastError().isEmpty()) {
            m_lastError = QSqlError(operators.lastError(), QString(), QSqlError::StatementError);
            return refuse(Problem::StoreFailed);
        }
        return refuse(Problem::NoSuchOperator);
    }
    // A token never claims more than its operator may do when it is made; verify() checks again.
    if ((rights & ~operatorAllows(*op)).toInt() != 0)
        return refuse(Problem::RightNotHeld);
    const std::optional<bool> taken = nameInUse(n);
    if (!taken)
        return refuse(Problem::StoreFailed);
    if (*taken)
        return refuse(Problem::NameInUse);

    const QString selector = QString::fromLatin1(randomBytes(SelectorBytes).toHex());
    // The secret is created here and never stored; only its digest goes into the row.
    const QString token = Prefix + selector + QLatin1Char('_') + QString::fromLatin1(randomBytes(SecretBytes).toHex());
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO SMS_ApiToken (Token_Name, User_ID, Token_Rights, Token_Selector, Token_Hash,"
                             " Created_Time) VALUES (?, ?, ?, ?, ?, ?)%1")
                  .arg(SqlDialect::returningId(SqlDialect::engineOf(m_db))));
    q.addBindValue(n);
    q.addBindValue(operatorId);
    q.addBindValue(rightsText(rights));
    q.addBindValue(selector);
    q.addBindValue(QString::fromLatin1(digestOf(token).toHex()));
    q.addBindValue(DbTime::toText(Clock::now()));
    if (!q.exec()) {
        failed(q.lastError());
        // Another program may have given the name in the meantime; the index refused the second.
        const std::optional<bool> takenNow = nameInUse(n);
        // If the name check itself also fails, value_or(false) reports StoreFailed.
        return refuse(takenNow.value_or(false) ? Problem::NameInUse : Problem::StoreFailed);
    }
    result.id = SqlDialect::insertedId(q);
    result.token = token;
    result.problem = Problem::None;
    return result;
}

ApiTokens::Verification ApiTokens::verify(const QString &token)
{
    Verification v;
    const std::optional<QString> selector = selectorOf(token);
    // A malformed token gives Check::Unknown, which is the default, without touching the database.
    if (!selector)
        return v;
    // The row is found by the selector, which tells nothing of the secret, so how long the lookup
    // takes says nothing about it either; the secret's hash is compared in constant time.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, Token_Name, User_ID, Token_Rights, Token_Hash, Revoked_Time,"
                             " Last_Used FROM SMS_ApiToken WHERE Token_Selector=?"));
    q.addBindValue(*selector);
    if (!q.exec()) {
        failed(q.lastError());
        v.check = Check::StoreFailed;
        return v;
    }
    if (!q.next())
        return v;
    const QByteArray stored = QByteArray::fromHex(q.value(4).toString().toLatin1());
    // The length is checked first because sameBytes() returns false for unequal sizes anyway; a
    // mismatched secret is reported the same way as an unknown token.
    if (stored.size() != DigestBytes || !sameBytes(stored, digestOf(token)))
        return v;
    v.tokenId = q.value(0).toLongLong();
    v.name = q.value(1).toString();
    v.operatorId = q.value(2).toLongLong();
    // Stored rights that no longer parse grant nothing, not an error.
    v.granted = parseRights(q.value(3).toString()).value_or(ApiRightSet());
    const bool revoked = !q.value(5).isNull();
    const QString lastUsed = q.value(6).toString();
    // Releases the result set before the next queries run on the same connection, including the
    // UPDATE, which on SQLite needs a lock.
    q.finish();
    // Revocation is checked before the operator, so a revoked token of a deleted operator reports
    // Revoked.
    if (revoked) {
        v.check = Check::Revoked;
        return v;
    }
    OperatorTable operators(m_db);
    const std::optional<OperatorTable::Operator> op = operators.byId(v.operatorId);
    if (!op) {
        if (!operators.lastError().isEmpty()) {
            m_lastError = QSqlError(operators.lastError(), QString(), QSqlError::StatementError);
            v.check = Check::StoreFailed;
        } else {
            v.check = Check::OperatorGone;
        }
        return v;
    }
    v.operatorName = op->name.trimmed();
    // For example, a token granted Send|Read whose operator has since lost the send right keeps
    // only Read here.
    v.effective = v.granted & operatorAllows(*op);
    v.check = Check::Valid;

    // Within one second a token is used many times; the write (a lock on SQLite) happens once.
    const QString now = DbTime::toText(Clock::now());
    // DbTime text goes to the second, so only the first use in a given second writes.
    if (now == lastUsed)
        return v;
    QSqlQuery used(m_db);
    used.prepare(QStringLiteral("UPDATE SMS_ApiToken SET Last_Used=? WHERE ID=?"));
    used.addBindValue(now);
    used.addBindValue(v.tokenId);
    // The token stays Valid; only m_lastError records the failed write.
    if (!used.exec())
        m_lastError = used.lastError();
    return v;
}

std::optional<QList<ApiTokens::Info>> ApiTokens::list() const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT t.ID, t.Token_Name, t.User_ID, u.User_Name, t.Token_Rights, t.Created_Time,"
                               " t.Revoked_Time, t.Last_Used FROM SMS_ApiToken t"
                               " LEFT JOIN USER_Info u ON u.ID = t.User_ID ORDER BY t.ID"))) {
        failed(q.lastError());
        return std::nullopt;
    }
    QList<Info> rows;
    while (q.next()) {
        Info i;
        i.id = q.value(0).toLongLong();
        i.name = q.value(1).toString();
        i.operatorId = q.value(2).toLongLong();
        i.operatorName = q.value(3).toString().trimmed();
        i.rights = parseRights(q.value(4).toString()).value_or(ApiRightSet());
        i.created = q.value(5).toString();
        i.revoked = q.value(6).toString();
        i.lastUsed = q.value(7).toString();
        rows << i;
    }
    return rows;
}

ApiTokens::Problem ApiTokens::revoke(const QString &name)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE SMS_ApiToken SET Revoked_Time=? WHERE Token_Name=? AND Revoked_Time IS NULL"));
    q.addBindValue(DbTime::toText(Clock::now()));
    q.addBindValue(storedName(name));
    if (!q.exec()) {
        failed(q.lastError());
        return Problem::StoreFailed;
    }
    // Only tokens in force are updated, so revoking the same name twice gives NoSuchToken the
    // second time.
    return q.numRowsAffected() > 0 ? Problem::None : Problem::NoSuchToken;
}

std::optional<ApiRightSet> ApiTokens::parseRights(const QString &text, QString *unknown)
{
    ApiRightSet rights;
    // Empty text splits into one empty part, which matches no name, so "" and "send,,read" both
    // give no value. "Send, READ" gives Send|Read, and a repeated name is harmless.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString word = part.trimmed().toLower();
        bool known = false;
        for (const RightName &r : kRightNames) {
            if (word == QLatin1String(r.name)) {
                rights |= r.right;
                known = true;
            }
        }
        if (!known) {
            if (unknown)
                *unknown = part.trimmed();
            return std::nullopt;
        }
    }
    return rights;
}

QString ApiTokens::rightsText(ApiRightSet rights)
{
    QStringList names;
    // For example, Read|Send becomes "send,read" whatever order the rights were given in.
    for (const RightName &r : kRightNames) {
        if (rights.testFlag(r.right))
            names << QLatin1String(r.name);
    }
    return names.join(QLatin1Char(','));
}

ApiRightSet ApiTokens::operatorAllows(const OperatorTable::Operator &op)
{
    // A session is built from the operator row so that its has() rule decides the rights, just as
    // for an operator who is logged in.
    OperatorSession session;
    session.superUser = op.isSuperUser();
    session.rights = op.rights;
    ApiRightSet rights = ApiRight::Read;
    if (session.has(Right::Send_Snote_OR))
        rights |= ApiRight::Send;
    if (session.has(Right::SuperUser))
        rights |= ApiRight::Admin;
    return rights;
}

bool ApiTokens::sameBytes(QByteArrayView a, QByteArrayView b)
{
    // Initialised once, on first use; if libsodium cannot start, every comparison fails, so
    // verify() accepts no token.
    static const bool ready = sodium_init() >= 0;
    if (!ready || a.size() != b.size())
        return false;
    // Two empty views are equal without calling sodium_memcmp.
    return a.isEmpty() || sodium_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}
