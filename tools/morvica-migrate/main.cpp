// morvica-migrate: moves a workstation's SMSdb.mdb into a PostgreSQL database that several
// workstations are to share.
//   morvica-migrate --from DIR --to-postgres [--host H] [--port P] [--name DB] [--user U]
// The server, database and role default to DIR's [Database] section, else to the program's
// defaults. The password is never given here: libpq reads it from ~/.pgpass or PGPASSFILE.
// Everything is copied in one transaction, into a database that holds no data yet; at the end one
// line per table gives the rows of the source and of the target. Exit status: 0 copied, 2 bad
// input (also [Database] settings in DIR that the program refuses), 3 not copied (the target is
// left as it was).
#include "core/base/AppFolder.h"
#include "core/base/BuildConfig.h"
#include "core/base/ToolInput.h"
#include "core/store/DatabaseMigration.h"
#include "core/store/DatabaseSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

enum ExitCode : int { Copied = 0, BadInput = 2, NotCopied = 3 };

void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int fail(const QString &why, int code = BadInput)
{
    std::fprintf(stderr, "morvica-migrate: %s\n", qPrintable(why));
    return code;
}

QString countLine(const DatabaseMigration::TableCount &c)
{
    return QStringLiteral("%1  source %2  target %3").arg(c.table, -16).arg(c.source, 10).arg(c.target, 10);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    QCoreApplication::setApplicationName(QStringLiteral("morvica-migrate"));
    if (const QString bad = ToolInput::invalidUtf8Argument(argc, argv); !bad.isEmpty())
        return fail(QStringLiteral("%1 is not valid UTF-8 text").arg(bad));
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(QLatin1String("--password")) || arg.startsWith(QLatin1String("--pass"))) {
            return fail(QStringLiteral("no password is taken on the command line; put it in ~/.pgpass "
                                       "(host:port:database:user:password, chmod 600) or the file PGPASSFILE names"));
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Moves DIR/SMSdb.mdb into a PostgreSQL database."));
    const QCommandLineOption fromOption(
        QStringLiteral("from"), QStringLiteral("The data folder."), QStringLiteral("DIR"));
    const QCommandLineOption toPostgres(QStringLiteral("to-postgres"), QStringLiteral("Copy into PostgreSQL."));
    const QCommandLineOption host(
        QStringLiteral("host"), QStringLiteral("Server (or socket folder)."), QStringLiteral("H"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("P"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Database."), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Role."), QStringLiteral("U"));
    parser.addOptions({ fromOption, toPostgres, host, port, name, user });
    parser.addHelpOption();
    parser.addVersionOption();
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return Copied;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (!parser.isSet(fromOption) || parser.value(fromOption).isEmpty())
        return fail(QStringLiteral("--from needs the data folder that holds SMSdb.mdb"));
    if (!parser.isSet(toPostgres))
        return fail(QStringLiteral("--to-postgres is required: PostgreSQL is the one target"));
    const QString dir = parser.value(fromOption);
    if (!QFileInfo(dir).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(dir));

    const AppFolder folder(dir);
    DatabaseSettings target = DatabaseSettings::load(folder);
    // The target is named by the folder's settings where no option names it: a value there that
    // the program would refuse at start is refused here too, not replaced by a default.
    if (!target.problem.isEmpty())
        return fail(target.problem);
    target.engine = SqlEngine::Postgres;
    if (parser.isSet(host))
        target.host = parser.value(host);
    if (parser.isSet(port)) {
        const std::optional<int> p = ToolInput::integer(parser.value(port), 1, 65535);
        if (!p)
            return fail(QStringLiteral("--port must be from 1 to 65535, not \"%1\"").arg(parser.value(port)));
        target.port = *p;
    }
    if (parser.isSet(name))
        target.name = parser.value(name);
    if (parser.isSet(user))
        target.user = parser.value(user);
    if (target.host.isEmpty() || target.name.isEmpty() || target.user.isEmpty())
        return fail(QStringLiteral("--host, --name and --user must not be empty"));

    out(QStringLiteral("copying %1 into %2").arg(folder.filePath(QStringLiteral("SMSdb.mdb")), target.describe()));
    const DatabaseMigration::Result result = DatabaseMigration::run(folder, target,
        [](const DatabaseMigration::TableCount &c) { std::fprintf(stderr, "copied %s\n", qPrintable(c.table)); });
    if (!result.ok)
        return fail(QStringLiteral("nothing was copied: %1").arg(result.error), NotCopied);
    for (const QString &column : result.skippedColumns)
        out(QStringLiteral("not copied (no such column in the target): %1").arg(column));
    qint64 rows = 0;
    for (const DatabaseMigration::TableCount &c : result.counts) {
        out(countLine(c));
        rows += c.target;
    }
    out(QStringLiteral("done: %1 tables, %2 rows; point each workstation at %3 in 系统设置")
            .arg(result.counts.size())
            .arg(rows)
            .arg(target.describe()));
    return Copied;
}
