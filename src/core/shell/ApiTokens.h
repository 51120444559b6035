#pragma once

#include "OperatorTable.h"

#include <QByteArrayView>
#include <QFlags>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

// What a token lets another program do over the HTTP interface.
enum class ApiRight : int {
    Send = 0x1, // queue and stop messages
    Read = 0x2, // read messages, the inbox and the devices
    Admin = 0x4, // reserved for the super user's tokens
};
Q_DECLARE_FLAGS(ApiRightSet, ApiRight)
Q_DECLARE_OPERATORS_FOR_FLAGS(ApiRightSet)

// Table SMS_ApiToken: the tokens with which other programs act for an operator. A token is shown
// once, when it is made; the table keeps only its SHA-256, so a copy of the database gives no
// working token. A token acts as its operator, whose own rights apply on top of the token's.
//
// A token reads "mvt_" + 16 hex digits of selector + "_" + 64 hex digits of secret (64 + 256 random
// bits). The selector finds the row; the secret is never looked up by, only compared.
class ApiTokens final
{
public:
    static inline const QString Prefix = QStringLiteral("mvt_");
    static constexpr int NameChars = 60;

    enum class Problem {
        None,
        EmptyName,
        NameTooLong,
        NameInUse, // a token in force already has the name
        NoSuchOperator,
        NoRights,
        RightNotHeld, // the operator lacks a right asked for the token
        NoSuchToken, // no token in force has the name
        StoreFailed, // lastError() / lastSqlError() say why
    };

    struct Created
    {
        Problem problem = Problem::StoreFailed;
        qint64 id = 0;
        QString token; // shown to the user once; never stored, never logged
    };

    enum class Check {
        Valid,
        Unknown, // malformed, never made, or the secret does not match
        Revoked,
        OperatorGone, // its operator was deleted
        StoreFailed,
    };

    struct Verification
    {
        Check check = Check::Unknown;
        qint64 tokenId = 0;
        QString name;
        qint64 operatorId = 0;
        QString operatorName;
        ApiRightSet granted; // as the token was made
        // What the request may do: the token's rights that its operator holds now. A right taken
        // from the operator stops the token's use of it at once.
        ApiRightSet effective;
        bool allows(ApiRight right) const { return check == Check::Valid && effective.testFlag(right); }
    };

    // A row of the list: never the hash, never the token.
    struct Info
    {
        qint64 id = 0;
        QString name;
        qint64 operatorId = 0;
        QString operatorName; // empty when the operator was deleted
        ApiRightSet rights;
        QString created;
        QString revoked; // empty while the token is in force
        QString lastUsed; // empty when never used
    };

    explicit ApiTokens(QSqlDatabase db);

    // A new token for the operator (the name trimmed). Refuses an empty or too long name, a name a
    // token in force has, no rights, and a right the operator does not hold now.
    Created create(const QString &name, qint64 operatorId, ApiRightSet rights);
    // Whether `token` may be used, for whom and with which rights. A valid token's last use is
    // noted (to the second); a failure to note it does not refuse the token.
    Verification verify(const QString &token);
    // Every token, revoked ones too, by ID; nothing when the table cannot be read.
    std::optional<QList<Info>> list() const;
    // Revokes the token in force of that name (trimmed): None, NoSuchToken or StoreFailed.
    Problem revoke(const QString &name);

    QString lastError() const { return m_lastError.text(); }
    QSqlError lastSqlError() const { return m_lastError; }

    // "send,read,admin" in any order and case, spaces allowed; nothing for an unknown or empty
    // name (`unknown` then holds it).
    static std::optional<ApiRightSet> parseRights(const QString &text, QString *unknown = nullptr);
    // The rights as stored and shown: "send,read,admin" in that order.
    static QString rightsText(ApiRightSet rights);
    // The API rights an operator's own rights amount to: send needs the right to send messages,
    // admin the super user; every operator may read (their own messages; the super user all).
    static ApiRightSet operatorAllows(const OperatorTable::Operator &op);
    // Equal contents, in a time that depends only on the lengths.
    static bool sameBytes(QByteArrayView a, QByteArrayView b);

private:
    bool failed(const QSqlError &error) const;
    std::optional<bool> nameInUse(const QString &name) const;

    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
};
