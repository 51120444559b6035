/*
 * run() checks a PostgreSQL setting on a temporary connection of its own. It goes through the
 * driver, the login (failures are sorted by the server's text), the schema version, an empty
 * database and the right to create tables in it, the schema itself, the rights on its tables, and
 * a pending upgrade. Each step returns a Result with an outcome, the user message built by
 * message() and the raw detail. The first step that fails decides the outcome; the connection is
 * removed when run() returns.
 */
#include "DatabaseCheck.h"

#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace {

// True as soon as any one part occurs in the text, ignoring case.
bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QString::fromUtf8(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// "does not exist" about a role or a database, in the server's English or Chinese wording.
bool saysMissing(const QString &text, const char *englishNoun, const char *chineseNoun)
{
    // The English form needs the noun followed by a space and a quote plus "does not exist", as
    // in: role "sms" does not exist. The Chinese form only needs both words anywhere in the text.
    return (text.contains(QString::fromUtf8(englishNoun) + QStringLiteral(" \""), Qt::CaseInsensitive)
               && text.contains(QStringLiteral("does not exist"), Qt::CaseInsensitive))
        || (text.contains(QString::fromUtf8(chineseNoun)) && text.contains(QStringLiteral("不存在")));
}

QString where(const DatabaseSettings &s)
{
    return QStringLiteral("服务器 %1 端口 %2").arg(s.host).arg(s.port);
}

// The connection lives only inside one run, on the thread that runs it, under a name of its own.
class CheckConnection final
{
    Q_DISABLE_COPY_MOVE(CheckConnection)
public:
    // A fresh UUID in the name keeps each check apart from the program's own connections and from
    // other checks running at the same time.
    CheckConnection()
        : m_name(QStringLiteral("database-check-") + QUuid::createUuid().toString(QUuid::Id128))
    {
    }
    ~CheckConnection()
    {
        // The check also covers a connection that was never added.
        if (QSqlDatabase::contains(m_name)) {
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
    }
    QSqlDatabase add() const { return QSqlDatabase::addDatabase(SqlDialect::driverName(SqlEngine::Postgres), m_name); }

private:
    QString m_name;
};

// The tables of the connection's schema the role may not read and write.
QStringList tablesWithoutRights(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    // Only ordinary and partitioned tables (relkind r and p) in the connection's current schema
    // are listed, by name.
    if (!q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                               " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"
                               " AND NOT has_table_privilege(c.oid, 'SELECT, INSERT, UPDATE, DELETE')"
                               " ORDER BY c.relname"))) {
        *error = q.lastError().text();
        // On failure the list is empty and `error` is set; the caller looks at `error` first.
        return {};
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

// Whether the role may create the program's tables where an unqualified name puts them; nothing
// when the server could not say.
std::optional<bool> mayCreateTables(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    // current_schema() is NULL when the search path names no schema that exists, so the answer is
    // false and not an error.
    if (!q.exec(QStringLiteral("SELECT current_schema() IS NOT NULL"
                               " AND has_schema_privilege(current_schema(), 'CREATE')"))
        || !q.next()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toBool();
}

} // namespace

// Example: a text holding "connection refused" from one address and "password authentication
// failed" from the next is sorted as LoginRefused.
DatabaseCheck::Outcome DatabaseCheck::classifyConnectionError(const QString &text)
{
    // The server answered: these come first, because a host name with several addresses gathers
    // one text per address tried, and the last one is the one that reached the server.
    if (containsAny(
            text, { "no password supplied", "authentication failed", "认证失败", "pg_hba.conf", "password", "口令" })
        || saysMissing(text, "role", "角色"))
        return Outcome::LoginRefused;
    // A text such as: database "sms" does not exist.
    if (saysMissing(text, "database", "数据库"))
        return Outcome::DatabaseMissing;
    if (containsAny(text,
            { "could not translate host name", "无法解释主机名", "connection refused", "拒绝连接", "timeout expired",
                "超时", "no route to host", "没有到主机的路由", "network is unreachable", "网络不可达",
                "is the server running", "服务器是否在", "could not connect to server", "无法联接到服务器" }))
        return Outcome::HostUnreachable;
    // Nothing recognised; the detail still goes into the message.
    return Outcome::Other;
}

QString DatabaseCheck::message(Outcome outcome, const DatabaseSettings &s, const QString &detail)
{
    QString text;
    switch (outcome) {
    case Outcome::Ok:
        text = QStringLiteral("连接成功：%1 上的数据库 %2 是本程序的数据库，用户 %3 可以使用。")
                   .arg(where(s), s.name, s.user);
        break;
    case Outcome::EmptyDatabase:
        text = QStringLiteral("连接成功：%1 上的数据库 %2 是空的，程序第一次使用它时会在其中建立数据表。")
                   .arg(where(s), s.name);
        break;
    case Outcome::DriverMissing:
        text = QStringLiteral("本机没有安装 PostgreSQL 数据库驱动（Qt 的 QPSQL，软件包 libqt6sql6-psql），"
                              "无法连接 PostgreSQL 服务器。");
        break;
    case Outcome::HostUnreachable:
        text = QStringLiteral("无法连接到%1：服务器没有运行、地址或端口不对，或者网络不通、被防火墙阻挡。")
                   .arg(where(s));
        break;
    case Outcome::LoginRefused:
        text = QStringLiteral("%1 拒绝用户 %2 登录数据库 %3：密码不对或没有提供、该用户不存在，"
                              "或者服务器的 pg_hba.conf 不允许从本机登录。密码请写在本机用户的 ~/.pgpass 文件中"
                              "（或 PGPASSFILE 指定的文件，权限 600）。")
                   .arg(where(s), s.user, s.name);
        break;
    case Outcome::DatabaseMissing:
        text = QStringLiteral("%1 上没有数据库 %2，请先在服务器上建立它（createdb）。").arg(where(s), s.name);
        break;
    case Outcome::NotOurSchema:
        text = QStringLiteral("%1 上的数据库 %2 不是本程序的数据库（其中有其他程序的数据表），"
                              "或者用户 %3 无权读写其中的数据表，本程序不能使用它。")
                   .arg(where(s), s.name, s.user);
        break;
    case Outcome::NewerSchema:
        text = QStringLiteral("%1 上的数据库 %2 由较新版本的本程序建立，请先把本工作站的程序升级。")
                   .arg(where(s), s.name);
        break;
    case Outcome::Other:
        text = QStringLiteral("无法使用%1 上的数据库 %2（用户 %3）。").arg(where(s), s.name, s.user);
        break;
    }
    // libpq breaks its texts into indented lines of a terminal's width.
    if (!detail.isEmpty())
        text += QStringLiteral("\n（%1）").arg(detail.simplified());
    return text;
}

DatabaseCheck::Result DatabaseCheck::run(const DatabaseSettings &settings)
{
    // Every Result built here pairs the outcome's message with the same detail it appends.
    auto result = [&settings](Outcome outcome, const QString &detail = {}) {
        return Result { outcome, message(outcome, settings, detail), detail };
    };

    // Declared before `db`, so `db` is destroyed first and the handle is gone before the
    // destructor removes the connection.
    CheckConnection connection;
    QSqlDatabase db = connection.add();
    // Invalid when the QPSQL driver cannot be loaded.
    if (!db.isValid())
        return result(Outcome::DriverMissing);
    settings.applyTo(db);
    if (!db.open()) {
        // The server's own text, which classifyConnectionError matches against.
        const QString detail = db.lastError().databaseText().trimmed();
        return result(classifyConnectionError(detail), detail);
    }

    QString error;
    const int version = Schema::version(db, &error);
    // A negative version means the tables could not be read as this program's; `error` holds why.
    if (version < 0)
        return result(Outcome::NotOurSchema, error);
    if (version > Schema::Version)
        return result(
            Outcome::NewerSchema, QStringLiteral("数据库版本 %1，本程序版本 %2").arg(version).arg(Schema::Version));
    // Version 0 with any table present means another program's database. With none it is empty,
    // and usable only if the user may create tables.
    if (version == 0) {
        if (!db.tables(QSql::Tables).isEmpty())
            return result(Outcome::NotOurSchema);
        const std::optional<bool> mayCreate = mayCreateTables(db, &error);
        if (!mayCreate)
            return result(Outcome::Other, error);
        // This case writes its own text with no detail, because no Outcome has a message for it.
        if (!*mayCreate) {
            return { Outcome::Other,
                QStringLiteral("%1 上的数据库 %2 是空的，但用户 %3 无权在其中建立数据表；"
                               "请让数据库属于该用户（createdb -O %3）或授予该用户建表的权限。")
                    .arg(where(settings), settings.name, settings.user),
                {} };
        }
        return result(Outcome::EmptyDatabase);
    }
    if (!Schema::check(db, &error))
        return result(Outcome::NotOurSchema, error);
    const QStringList locked = tablesWithoutRights(db, &error);
    // A failed privilege query takes precedence as the detail. Otherwise the locked tables are
    // joined with "、", so tables A and B give a detail ending in "A、B".
    if (!error.isEmpty() || !locked.isEmpty())
        return result(Outcome::NotOurSchema,
            error.isEmpty() ? QStringLiteral("无权读写的数据表：%1").arg(locked.join(QStringLiteral("、"))) : error);
    // An older schema is still Ok; the detail tells the user it will be upgraded when the program
    // starts.
    if (version < Schema::Version) {
        return result(Outcome::Ok,
            QStringLiteral("数据库版本 %1，程序启动时会把它升级到版本 %2").arg(version).arg(Schema::Version));
    }
    return result(Outcome::Ok);
}
