// morvica-token: the tokens with which other programs use the HTTP interface.
//   morvica-token --home DIR create NAME --operator NAME [--rights send,read,admin]
//   morvica-token --home DIR list
//   morvica-token --home DIR revoke NAME
// Each also takes --busy-timeout MS, how long to wait for a database another program writes to.
// create prints the new token and nothing else: it is shown this once and never again (the
// database keeps only its hash). list prints one JSON line per token, revoked ones too, never a
// token or a hash. Exit status: 0 done, 2 bad input, 3 database busy or unwritable.
#include "core/base/BuildConfig.h"
#include "core/base/ToolInput.h"
#include "core/shell/ApiTokens.h"
#include "core/store/QueueClient.h"
#include "core/store/StoreFailure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Values returned by main: 2 for bad input, 3 when the database is busy or cannot be written.
enum ExitCode : int { Done = 0, BadInput = 2, StoreUnavailable = 3 };

// Name of the database connection that openForTool opens for this tool.
const QString Connection = QStringLiteral("morvica-token");
// Read and made by `create` when --rights is not given.
const QString DefaultRights = QStringLiteral("send,read");

void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

// Unless a code is given, a failure counts as bad input (2); the return value is used directly as
// the exit status.
int fail(const QString &why, int code = BadInput)
{
    // One line per failure: a server's error text comes in several.
    std::fprintf(stderr, "morvica-token: %s\n", qPrintable(why.simplified()));
    return code;
}

// Joins the described SQL error with ApiTokens' own error text, and returns exit status 3.
int storeFailed(const ApiTokens &tokens)
{
    return fail(QStringLiteral("%1 (%2)").arg(StoreFailure::describe(tokens.lastSqlError()), tokens.lastError()),
        StoreUnavailable);
}

// Turns empty text into JSON null, so a token that was never used or never revoked lists
// "last_used": null rather than "".
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The operator is looked up by name first, so an unknown one fails with exit 2 before ApiTokens is
// created. On success only the token itself goes to stdout. NoSuchToken and StoreFailed fall out
// of the switch and are reported as a store failure with exit 3.
int create(QSqlDatabase db, const QString &name, const QString &operatorName, ApiRightSet rights)
{
    const std::optional<qint64> operatorId = QueueClient::operatorId(db, operatorName);
    if (!operatorId)
        return fail(QStringLiteral("there is no operator named \"%1\"").arg(operatorName));
    ApiTokens tokens(db);
    const ApiTokens::Created made = tokens.create(name, *operatorId, rights);
    switch (made.problem) {
    case ApiTokens::Problem::None:
        out(made.token);
        return Done;
    case ApiTokens::Problem::EmptyName:
        return fail(QStringLiteral("the token needs a name"));
    case ApiTokens::Problem::NameTooLong:
        return fail(QStringLiteral("a token's name has at most %1 characters").arg(ApiTokens::NameChars));
    case ApiTokens::Problem::NameInUse:
        return fail(QStringLiteral("a token named \"%1\" is already in force").arg(name.trimmed()));
    case ApiTokens::Problem::NoSuchOperator:
        return fail(QStringLiteral("there is no operator named \"%1\"").arg(operatorName));
    case ApiTokens::Problem::NoRights:
        return fail(QStringLiteral("--rights names no right"));
    case ApiTokens::Problem::RightNotHeld:
        return fail(QStringLiteral("the operator \"%1\" does not hold every right asked for (%2)")
                        .arg(operatorName, ApiTokens::rightsText(rights)));
    case ApiTokens::Problem::NoSuchToken:
    case ApiTokens::Problem::StoreFailed:
        break;
    }
    return storeFailed(tokens);
}

// A failed query gives exit 3. Otherwise one JSON object per token is printed, revoked ones
// included.
int list(QSqlDatabase db)
{
    ApiTokens tokens(db);
    const std::optional<QList<ApiTokens::Info>> rows = tokens.list();
    if (!rows)
        return storeFailed(tokens);
    for (const ApiTokens::Info &t : *rows) {
        // Rights are split into a JSON array with empty parts skipped, so an empty set lists as []
        // rather than [""].
        const QJsonObject line { { QStringLiteral("name"), t.name }, { QStringLiteral("operator"), t.operatorName },
            { QStringLiteral("operator_id"), t.operatorId },
            { QStringLiteral("rights"),
                QJsonArray::fromStringList(
                    ApiTokens::rightsText(t.rights).split(QLatin1Char(','), Qt::SkipEmptyParts)) },
            { QStringLiteral("created"), t.created }, { QStringLiteral("last_used"), textOrNull(t.lastUsed) },
            { QStringLiteral("revoked"), textOrNull(t.revoked) } };
        out(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
    }
    return Done;
}

// Only StoreFailed counts as a database problem (3). Every other problem is reported as no such
// token in force, with exit 2.
int revoke(QSqlDatabase db, const QString &name)
{
    ApiTokens tokens(db);
    switch (tokens.revoke(name)) {
    case ApiTokens::Problem::None:
        return Done;
    case ApiTokens::Problem::StoreFailed:
        return storeFailed(tokens);
    default:
        return fail(QStringLiteral("no token named \"%1\" is in force").arg(name.trimmed()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    if (const QString bad = ToolInput::invalidUtf8Argument(argc, argv); !bad.isEmpty())
        return fail(QStringLiteral("%1 is not valid UTF-8 text").arg(bad));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Make, list and revoke the tokens of the HTTP interface."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create NAME, list or revoke NAME."));
    // These shared options are read back by QueueClient::toolFolder below.
    parser.addOptions(QueueClient::toolOptions());
    parser.addOptions({
        { QStringLiteral("operator"), QStringLiteral("create: the operator the token acts as."),
            QStringLiteral("name") },
        { QStringLiteral("rights"),
            QStringLiteral("create: the token's rights, of send, read and admin (default %1).").arg(DefaultRights),
            QStringLiteral("list"), DefaultRights },
    });
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return Done;
    }

    // Everything about the input is checked before the database is touched.
    const QueueClient::ToolFolder folder = QueueClient::toolFolder(parser);
    if (!folder.error.isEmpty())
        return fail(folder.error);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // The count includes the command word itself: list takes 1 positional argument, while create
    // and revoke take 2. An unknown command is refused before the count is checked.
    const qsizetype wanted = command == QLatin1String("list") ? 1 : 2;
    if (command != QLatin1String("create") && command != QLatin1String("list") && command != QLatin1String("revoke"))
        return fail(QStringLiteral("give a command: create NAME, list or revoke NAME"));
    if (args.size() != wanted)
        return fail(wanted == 1 ? QStringLiteral("list takes no argument")
                                : QStringLiteral("%1 needs the token's name, and only that").arg(command));
    const bool creating = command == QLatin1String("create");
    // --rights has a default value, but isSet is true only when the option is actually given, so
    // list and revoke without it pass this check.
    if (!creating && (parser.isSet(QStringLiteral("operator")) || parser.isSet(QStringLiteral("rights"))))
        return fail(QStringLiteral("--operator and --rights belong to create"));
    const QString operatorName = parser.value(QStringLiteral("operator")).trimmed();
    if (creating && operatorName.isEmpty())
        return fail(QStringLiteral("create needs --operator NAME"));
    QString unknownRight;
    // The rights are parsed for every command, using "send,read" when none are given, but the
    // result is checked and used only by create.
    const std::optional<ApiRightSet> rights
        = ApiTokens::parseRights(parser.value(QStringLiteral("rights")), &unknownRight);
    if (creating && !rights)
        return fail(QStringLiteral("--rights: unknown right \"%1\" (send, read, admin)").arg(unknownRight));
    // args.at(1) exists here because the argument count was checked above; a name made only of
    // spaces is refused before the database is opened.
    if (creating && args.at(1).trimmed().isEmpty())
        return fail(QStringLiteral("the token needs a name"));

    // Only an Unavailable store maps to exit 3; any other open problem counts as bad input.
    const QueueClient::Opened opened = QueueClient::openForTool(folder, Connection);
    if (opened.problem != QueueClient::Problem::None)
        return fail(opened.error, opened.problem == QueueClient::Problem::Unavailable ? StoreUnavailable : BadInput);

    if (creating)
        return create(opened.db, args.at(1), operatorName, *rights);
    if (command == QLatin1String("list"))
        return list(opened.db);
    return revoke(opened.db, args.at(1));
}
