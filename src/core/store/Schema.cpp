#include "Schema.h"

#include "MessageCodes.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The columns of Linker_Info after its ID: directories (UNIT_list 1) and contacts (UNIT_list 0)
// in one identifier space.
QStringList contactColumnDefinitions()
{
    QStringList contactColumns = {
        QStringLiteral("UNIT_list INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("UNIT_Relative INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("User_ID INTEGER"),
        QStringLiteral("Link_men VARCHAR(60)"),
        QStringLiteral("Link_men_PY VARCHAR(60)"),
        QStringLiteral("Sex INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("Birthday VARCHAR(19)"),
        QStringLiteral("Link_Tel VARCHAR(40)"),
        QStringLiteral("Link_Call VARCHAR(40)"),
        QStringLiteral("Email1 VARCHAR(60)"),
        QStringLiteral("Email2 VARCHAR(60)"),
        QStringLiteral("Link_Http VARCHAR(100)"),
        QStringLiteral("Link_View VARCHAR(100)"),
        QStringLiteral("Link_List VARCHAR(100)"),
        QStringLiteral("Link_Sort VARCHAR(255)"),
        QStringLiteral("Personally INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("Link_Tel1 VARCHAR(40)"),
        QStringLiteral("Link_Tel2 VARCHAR(40)"),
        QStringLiteral("Fax VARCHAR(40)"),
        QStringLiteral("Homeworker TEXT"),
        QStringLiteral("Remark TEXT"),
    };
    const QStringList place = { QStringLiteral("Country"), QStringLiteral("Section"), QStringLiteral("City"),
        QStringLiteral("Area"), QStringLiteral("Small_Area") };
    for (const QString &p : place)
        contactColumns << QStringLiteral("Adress_%1 VARCHAR(100)").arg(p);
    contactColumns << QStringLiteral("Adress_Detail VARCHAR(400)") << QStringLiteral("Adress_Link_Code VARCHAR(40)")
                   << QStringLiteral("Yehu_Unit VARCHAR(100)") << QStringLiteral("Yehu_Part VARCHAR(100)")
                   << QStringLiteral("Yehu_Duty VARCHAR(100)") << QStringLiteral("Yehu_Tel1 VARCHAR(40)")
                   << QStringLiteral("Yehu_Tel2 VARCHAR(40)") << QStringLiteral("Yehu_Tel3 VARCHAR(40)")
                   << QStringLiteral("Yehu_Fax VARCHAR(40)") << QStringLiteral("Yehu_Http VARCHAR(100)");
    for (const QString &p : place)
        contactColumns << QStringLiteral("Yehu_%1 VARCHAR(100)").arg(p);
    contactColumns << QStringLiteral("Yehu_Detail VARCHAR(400)") << QStringLiteral("Yehu_Link_Code VARCHAR(40)")
                   << QStringLiteral("Other_Remark VARCHAR(280)");
    // Pinyin initials of the name, unit, department and the place columns.
    for (const QString &p : place)
        contactColumns << QStringLiteral("Adress_%1_PY VARCHAR(100)").arg(p);
    contactColumns << QStringLiteral("Yehu_Unit_PY VARCHAR(100)") << QStringLiteral("Yehu_Part_PY VARCHAR(100)");
    for (const QString &p : place)
        contactColumns << QStringLiteral("Yehu_%1_PY VARCHAR(100)").arg(p);
    return contactColumns;
}

QStringList versionOneStatements(SqlEngine e)
{
    const QString id = SqlDialect::identityColumn(e, QStringLiteral("ID"));
    QStringList s;

    // One row per message; Info_Sort is the folder, Info_Read_State the reading state or type.
    s << QStringLiteral("CREATE TABLE SJNote (%1,"
                        " Info_Sort SMALLINT NOT NULL DEFAULT 2,"
                        " Info_Read_State SMALLINT NOT NULL DEFAULT 4,"
                        " Info_Del_State SMALLINT NOT NULL DEFAULT 0,"
                        " Send_Info TEXT,"
                        " SA_DateTime VARCHAR(19),"
                        " Timming_Send VARCHAR(19),"
                        " Send_Oder SMALLINT DEFAULT 1,"
                        " YX_Days SMALLINT DEFAULT 15,"
                        " Free_Info SMALLINT DEFAULT 0,"
                        " SEND_WF INTEGER DEFAULT 0,"
                        " SEND_YF INTEGER DEFAULT 0,"
                        " SEND_Err INTEGER DEFAULT 0,"
                        " User_ID INTEGER DEFAULT 0,"
                        " User_Name VARCHAR(50),"
                        " Accept_Men VARCHAR(255))")
             .arg(id);
    s << QStringLiteral("CREATE INDEX SJNote_Folder ON SJNote (Info_Sort, Info_Del_State, Info_Read_State)");
    s << QStringLiteral("CREATE INDEX SJNote_User ON SJNote (User_ID, Info_Sort, Info_Del_State)");
    // A folder shown newest first reads its order from this index instead of sorting every row.
    s << QStringLiteral("CREATE INDEX SJNote_Time ON SJNote (Info_Sort, Info_Del_State, SA_DateTime)");

    // One row per number of a message. A received message's sender row records when it was
    // written (the column default), which the editor's reply statistics compare with send times;
    // recipient rows are written with an empty send time.
    s << QStringLiteral("CREATE TABLE NUM_INFO (%1,"
                        " NO_Relation INTEGER NOT NULL,"
                        " NO_Type SMALLINT NOT NULL DEFAULT 5,"
                        " Client_Name VARCHAR(%3),"
                        " HandSet_NO VARCHAR(30),"
                        " Kidney_SMS TEXT,"
                        " SMS_State SMALLINT NOT NULL DEFAULT 1,"
                        " Send_DateTime VARCHAR(19) DEFAULT %2)")
             .arg(id, SqlDialect::nowDefault(e), QString::number(Schema::RecipientNameChars));
    s << QStringLiteral("CREATE INDEX NUM_INFO_Dispatch ON NUM_INFO (NO_Relation, SMS_State, NO_Type%1)")
             .arg(SqlDialect::indexRowOrder(e));
    s << QStringLiteral("CREATE INDEX NUM_INFO_Number ON NUM_INFO (HandSet_NO)");

    // Directories (UNIT_list 1) and contacts (UNIT_list 0) in one identifier space.
    s << QStringLiteral("CREATE TABLE Linker_Info (%1, %2)")
             .arg(id, contactColumnDefinitions().join(QStringLiteral(", ")));
    s << QStringLiteral("CREATE INDEX Linker_Info_Tel ON Linker_Info (Link_Tel)");
    s << QStringLiteral("CREATE INDEX Linker_Info_Tree ON Linker_Info (UNIT_list, UNIT_Relative)");
    s << QStringLiteral("CREATE INDEX Linker_Info_PY ON Linker_Info (Link_men_PY)");

    s << QStringLiteral("CREATE TABLE Linker_Sort (%1, Sort_Name VARCHAR(60))").arg(id);

    // Operators. User_Password holds a one-way hash, never the password itself.
    QStringList userColumns = { QStringLiteral("User_Name VARCHAR(50)"), QStringLiteral("User_Password VARCHAR(255)"),
        QStringLiteral("User_Type SMALLINT") };
    for (const char *right :
        { "Send_Snote_OR", "Del_Snote_OR", "Linker_Out_OR", "Linker_Print_OR", "Linker_In_OR", "Linker_Add_OR",
            "Com_Use_OR", "Linker_OR", "Forget_OR", "Snote_Auto_OR", "Brithdaty_Auto_OR", "Shuju_BJH", "Shuju_YJX" })
        userColumns << QStringLiteral("%1 SMALLINT NOT NULL DEFAULT 0").arg(QLatin1String(right));
    userColumns << QStringLiteral("Restore_OR SMALLINT DEFAULT 0") << QStringLiteral("Restore_SMS VARCHAR(255)")
                << QStringLiteral("Birthday_OR SMALLINT DEFAULT 0") << QStringLiteral("Birthday_SMS VARCHAR(255)");
    s << QStringLiteral("CREATE TABLE USER_Info (%1, %2)").arg(id, userColumns.join(QStringLiteral(", ")));

    s << QStringLiteral("CREATE TABLE Common_Language (%1, ID_List INTEGER NOT NULL DEFAULT 0,"
                        " Short_Language VARCHAR(400))")
             .arg(id);
    s << QStringLiteral("CREATE INDEX Common_Language_Group ON Common_Language (ID_List)");

    s << QStringLiteral("CREATE TABLE BeiWang_Info (%1,"
                        " Thing_Main VARCHAR(255), Thing_Main_Sort VARCHAR(100), Linker VARCHAR(100),"
                        " Linker_ID VARCHAR(20), Oder_JB VARCHAR(50), Start_Time VARCHAR(19), End_Time VARCHAR(19),"
                        " Standing_Time VARCHAR(20), Wake_Time_OR SMALLINT DEFAULT 0, Wake_Time SMALLINT DEFAULT 0,"
                        " Thing_Matter TEXT, Snote_Inform_OR SMALLINT DEFAULT 0, Inform_Time SMALLINT DEFAULT 0,"
                        " Inform_Number VARCHAR(30), Inform_Matter VARCHAR(200), Label SMALLINT DEFAULT 0,"
                        " Snote_Label SMALLINT DEFAULT 0)")
             .arg(id);
    s << QStringLiteral("CREATE INDEX BeiWang_Info_End ON BeiWang_Info (End_Time)");

    // The super user: every right, no password until one is set.
    s << QStringLiteral("INSERT INTO USER_Info (ID, User_Name, User_Password, User_Type, Send_Snote_OR, Del_Snote_OR,"
                        " Linker_Out_OR, Linker_Print_OR, Linker_In_OR, Linker_Add_OR, Com_Use_OR, Linker_OR,"
                        " Forget_OR, Snote_Auto_OR, Brithdaty_Auto_OR, Shuju_BJH, Shuju_YJX)"
                        " VALUES (1, '%1', NULL, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)")
             .arg(Schema::SuperUserName);
    s << SqlDialect::identitySync(e, QStringLiteral("USER_Info"));
    return s;
}

// Parts of long messages waiting for the rest of their message.
QStringList versionTwoStatements(SqlEngine e)
{
    QStringList s;
    s << QStringLiteral("CREATE TABLE SMS_Part (%1, Part_Sender VARCHAR(30) NOT NULL, Part_Ref INTEGER NOT NULL,"
                        " Part_Count SMALLINT NOT NULL, Part_No SMALLINT NOT NULL, Part_Text TEXT,"
                        " Part_Time VARCHAR(19), Arrived_Time VARCHAR(19) NOT NULL)")
             .arg(SqlDialect::identityColumn(e, QStringLiteral("ID")));
    s << QStringLiteral("CREATE INDEX SMS_Part_Message ON SMS_Part (Part_Sender, Part_Ref, Part_Count)");
    return s;
}

// How many numbers a message has, by its counters.
QString countersTotal(const QString &row)
{
    return QStringLiteral("(COALESCE(%1.SEND_WF, 0) + COALESCE(%1.SEND_YF, 0) + COALESCE(%1.SEND_Err, 0))").arg(row);
}

// The party the folder lists show for a message (`row` names its SJNote row): the first number
// row's name, else its number; an outgoing message with other than one recipient adds "…共" +
// total + "人".
QString partyShown(const QString &row)
{
    const QString total = countersTotal(row);
    const QString first = QStringLiteral("COALESCE((SELECT COALESCE(NULLIF(n.Client_Name, ''), n.HandSet_NO, '')"
                                         " FROM NUM_INFO n WHERE n.ID ="
                                         " (SELECT MIN(m.ID) FROM NUM_INFO m WHERE m.NO_Relation = %1.ID)), '')")
                              .arg(row);
    return QStringLiteral("CASE WHEN %1.Info_Sort = %4 OR %2 = 1 THEN %3"
                          " ELSE %3 || '…共' || CAST(%2 AS VARCHAR(20)) || '人' END")
        .arg(row, total, first, QString::number(MessageCodes::Inbox));
}

QString setPartyShown(const QString &where)
{
    return QStringLiteral("UPDATE SJNote SET Party_Shown = %1 WHERE %2")
        .arg(partyShown(QStringLiteral("SJNote")), where);
}

// What a click on a column header of a folder list reads, from indexes alone: a million messages
// sort in a fraction of a second. The party text is a column of its own, kept by the database
// whoever writes the numbers or counters, so that it can be indexed.
QStringList sortKeyStatements(SqlEngine e)
{
    QStringList s;
    s << QStringLiteral("ALTER TABLE SJNote ADD COLUMN Party_Shown VARCHAR(120)");
    s << setPartyShown(QStringLiteral("1 = 1"));
    // The time order with the operator in the index too: an ordinary operator's folder, shown by
    // time, then also comes from the index alone.
    s << QStringLiteral("DROP INDEX SJNote_Time");
    s << QStringLiteral("CREATE INDEX SJNote_Time ON SJNote (Info_Sort, Info_Del_State, SA_DateTime, ID, User_ID)");
    s << QStringLiteral("CREATE INDEX SJNote_Sort_Party ON SJNote (Info_Sort, Info_Del_State, Party_Shown, User_ID)");
    s << QStringLiteral("CREATE INDEX SJNote_Sort_Content ON SJNote (Info_Sort, Info_Del_State, Send_Info, User_ID)");
    s << QStringLiteral("CREATE INDEX SJNote_Sort_User ON SJNote (Info_Sort, Info_Del_State, User_Name, User_ID)");
    s << QStringLiteral("CREATE INDEX SJNote_Sort_Numbers ON SJNote (Info_Sort, Info_Del_State, User_ID,"
                        " Info_Read_State, Send_Oder, YX_Days, Free_Info, SEND_WF, SEND_YF, SEND_Err)");

    // Whether the number row `row` is (or was) the first of its message.
    auto first = [](const QString &row) {
        return QStringLiteral("NOT EXISTS (SELECT 1 FROM NUM_INFO m WHERE m.NO_Relation = %1.NO_Relation"
                              " AND m.ID < %1.ID)")
            .arg(row);
    };
    const QString inbox = QString::number(MessageCodes::Inbox);
    s << SqlDialect::rowTrigger(e, QStringLiteral("SJNote_Party_New"), QStringLiteral("AFTER INSERT ON SJNote"),
        QString(), setPartyShown(QStringLiteral("ID = NEW.ID")));
    // Sending moves a number from one counter to another and leaves the total alone.
    s << SqlDialect::rowTrigger(e, QStringLiteral("SJNote_Party_Counts"),
        QStringLiteral("AFTER UPDATE OF Info_Sort, SEND_WF, SEND_YF, SEND_Err ON SJNote"),
        QStringLiteral("%1 <> %2 OR (NEW.Info_Sort = %3) <> (OLD.Info_Sort = %3)")
            .arg(countersTotal(QStringLiteral("NEW")), countersTotal(QStringLiteral("OLD")), inbox),
        setPartyShown(QStringLiteral("ID = NEW.ID")));
    s << SqlDialect::rowTrigger(e, QStringLiteral("NUM_INFO_Party_New"), QStringLiteral("AFTER INSERT ON NUM_INFO"),
        first(QStringLiteral("NEW")), setPartyShown(QStringLiteral("ID = NEW.NO_Relation")));
    s << SqlDialect::rowTrigger(e, QStringLiteral("NUM_INFO_Party_Gone"), QStringLiteral("AFTER DELETE ON NUM_INFO"),
        first(QStringLiteral("OLD")), setPartyShown(QStringLiteral("ID = OLD.NO_Relation")));
    // A number's state and send time, which sending writes, do not count here.
    s << SqlDialect::rowTrigger(e, QStringLiteral("NUM_INFO_Party_Changed"),
        QStringLiteral("AFTER UPDATE OF ID, NO_Relation, Client_Name, HandSet_NO ON NUM_INFO"), QString(),
        setPartyShown(QStringLiteral("ID IN (NEW.NO_Relation, OLD.NO_Relation)")));
    return s;
}

// Delivery reports, the do-not-send list, and why a number failed.
QStringList versionFourStatements(SqlEngine e)
{
    QStringList s;
    // A number's delivery as its reports tell it (MessageCodes::DeliveryState), the status code
    // of the last report and when it came; and why the number failed (MessageCodes::FailCause).
    s << QStringLiteral("ALTER TABLE NUM_INFO ADD COLUMN Report_State SMALLINT NOT NULL DEFAULT 0");
    s << QStringLiteral("ALTER TABLE NUM_INFO ADD COLUMN Report_Status SMALLINT");
    s << QStringLiteral("ALTER TABLE NUM_INFO ADD COLUMN Report_Time VARCHAR(19)");
    s << QStringLiteral("ALTER TABLE NUM_INFO ADD COLUMN Fail_Cause SMALLINT NOT NULL DEFAULT 0");
    // The message reference a device gave each part it sent with a report requested: a report
    // names only the device's reference and the number, so this is what finds its recipient row,
    // also after the program restarted.
    s << QStringLiteral("CREATE TABLE SMS_Report_Ref (%1, Ref_Port INTEGER NOT NULL, Ref_No INTEGER NOT NULL,"
                        " Ref_Number VARCHAR(30), NUM_ID INTEGER NOT NULL,"
                        " Part_No SMALLINT NOT NULL DEFAULT 1, Part_Count SMALLINT NOT NULL DEFAULT 1,"
                        " Ref_State SMALLINT NOT NULL DEFAULT 1, Ref_Status SMALLINT, Sent_Time VARCHAR(19) NOT NULL,"
                        " Report_Time VARCHAR(19))")
             .arg(SqlDialect::identityColumn(e, QStringLiteral("ID")));
    s << QStringLiteral("CREATE INDEX SMS_Report_Ref_Key ON SMS_Report_Ref (Ref_Port, Ref_No)");
    s << QStringLiteral("CREATE INDEX SMS_Report_Ref_Number ON SMS_Report_Ref (NUM_ID)");
    // Numbers that asked to receive no more messages.
    s << QStringLiteral("CREATE TABLE SMS_OptOut (%1, OptOut_Number VARCHAR(30) NOT NULL,"
                        " OptOut_Time VARCHAR(19) NOT NULL, OptOut_Info TEXT,"
                        " OptOut_Source SMALLINT NOT NULL DEFAULT 1, User_Name VARCHAR(50))")
             .arg(SqlDialect::identityColumn(e, QStringLiteral("ID")));
    s << QStringLiteral("CREATE UNIQUE INDEX SMS_OptOut_Number ON SMS_OptOut (OptOut_Number)");
    // Who made a message (MessageCodes::MessageOrigin): the dispatcher signs only the operators'
    // messages, and automatic replies are counted per number by their time.
    s << QStringLiteral("ALTER TABLE SJNote ADD COLUMN Info_Origin SMALLINT NOT NULL DEFAULT 0");
    s << QStringLiteral("CREATE INDEX SJNote_Origin ON SJNote (Info_Origin, SA_DateTime)");
    return s;
}

// Several workstations on one database: which workstation holds each number it took from the
// queue, when each one was last seen alive, and the scheduler's progress that they share.
QStringList versionFiveStatements(SqlEngine)
{
    QStringList s;
    s << QStringLiteral("ALTER TABLE NUM_INFO ADD COLUMN Send_Station VARCHAR(60)");
    // Seen_At counts seconds since 1970 on the database's clock; a workstation not seen for its
    // Lease_Seconds has stopped, and the numbers it held go back to the queue.
    s << QStringLiteral("CREATE TABLE SMS_Station (Station VARCHAR(60) NOT NULL PRIMARY KEY,"
                        " Seen_At BIGINT NOT NULL, Lease_Seconds INTEGER NOT NULL)");
    // One row: up to which moment daily messages were queued, and the day birthdays were greeted,
    // whichever workstation did it.
    s << QStringLiteral("CREATE TABLE SMS_Scheduler (ID INTEGER NOT NULL PRIMARY KEY, Last_Tick VARCHAR(19),"
                        " Greeted_On VARCHAR(10))");
    s << QStringLiteral("INSERT INTO SMS_Scheduler (ID) VALUES (1)");
    // A report names the device's port, which every workstation numbers from its own first one.
    s << QStringLiteral("ALTER TABLE SMS_Report_Ref ADD COLUMN Ref_Station VARCHAR(60)");
    return s;
}

// Tokens with which other programs act for an operator. The token itself is never stored: a
// request names its row by Token_Selector, a random part of the token that is no secret, and
// Token_Hash is the SHA-256 of the whole token. Token_Rights holds the token's rights as text
// ("send,read,admin"). A revoked token keeps its row, so that the list shows it; only the
// tokens in force need distinct names, so a name can be given again after a revoke.
QStringList versionSixStatements(SqlEngine e)
{
    QStringList s;
    s << QStringLiteral("CREATE TABLE SMS_ApiToken (%1, Token_Name VARCHAR(60) NOT NULL, User_ID INTEGER NOT NULL,"
                        " Token_Rights VARCHAR(40) NOT NULL, Token_Selector VARCHAR(16) NOT NULL,"
                        " Token_Hash VARCHAR(64) NOT NULL, Created_Time VARCHAR(19) NOT NULL,"
                        " Revoked_Time VARCHAR(19), Last_Used VARCHAR(19))")
             .arg(SqlDialect::identityColumn(e, QStringLiteral("ID")));
    s << QStringLiteral("CREATE UNIQUE INDEX SMS_ApiToken_Selector ON SMS_ApiToken (Token_Selector)");
    s << QStringLiteral(
        "CREATE UNIQUE INDEX SMS_ApiToken_Name ON SMS_ApiToken (Token_Name) WHERE Revoked_Time IS NULL");
    return s;
}

// The tables a database of the given version has.
QStringList tablesOf(int version)
{
    if (version < 1)
        return {};
    QStringList tables = { QStringLiteral("SJNote"), QStringLiteral("NUM_INFO"), QStringLiteral("Linker_Info"),
        QStringLiteral("Linker_Sort"), QStringLiteral("USER_Info"), QStringLiteral("Common_Language"),
        QStringLiteral("BeiWang_Info") };
    if (version >= 2)
        tables << QStringLiteral("SMS_Part");
    if (version >= 4)
        tables << QStringLiteral("SMS_Report_Ref") << QStringLiteral("SMS_OptOut");
    if (version >= 5)
        tables << QStringLiteral("SMS_Station") << QStringLiteral("SMS_Scheduler");
    if (version >= 6)
        tables << QStringLiteral("SMS_ApiToken");
    return tables;
}

} // namespace

QStringList Schema::contactColumns()
{
    QStringList names { QStringLiteral("ID") };
    for (const QString &definition : contactColumnDefinitions())
        names << definition.section(QLatin1Char(' '), 0, 0);
    return names;
}

int Schema::version(QSqlDatabase db, QString *error)
{
    return SqlDialect::schemaVersion(db, error);
}

bool Schema::check(QSqlDatabase db, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString unreadable;
    const int current = version(db, &unreadable);
    if (current < 0)
        return refuse(unreadable);
    if (current > Version)
        return refuse(QStringLiteral("数据库由较新版本的程序创建（版本 %1），本程序无法使用").arg(current));
    const QStringList present = db.tables(QSql::Tables);
    // A version-0 file that already has tables was not made by this program. A user version is
    // only a number: another program's file may well say 1, so a later one must have our tables.
    if (current == 0 && !present.isEmpty())
        return refuse(QStringLiteral("该数据库不是本程序的数据库"));
    for (const QString &table : tablesOf(current)) {
        if (!present.contains(table, Qt::CaseInsensitive))
            return refuse(QStringLiteral("该数据库不是本程序的数据库（缺少数据表 %1）").arg(table));
    }
    return true;
}

bool Schema::ensure(QSqlDatabase db, QString *error)
{
    if (!check(db, error))
        return false;
    if (version(db) == Version)
        return true;

    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const SqlEngine e = SqlDialect::engineOf(db);
    auto fail = [&](const QString &reason) {
        db.rollback();
        if (error)
            *error = reason;
        return false;
    };
    for (const QString &statement : SqlDialect::schemaLock(e)) {
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    // Another workstation may have created or upgraded it while this one waited for the lock.
    QString unreadable;
    const int current = version(db, &unreadable);
    if (current < 0)
        return fail(unreadable);
    if (current > Version)
        return fail(QStringLiteral("数据库由较新版本的程序创建（版本 %1），本程序无法使用").arg(current));
    if (current == Version)
        return db.commit();
    QStringList statements;
    if (current < 1)
        statements << versionOneStatements(e);
    if (current < 2)
        statements << versionTwoStatements(e);
    if (current < 3)
        statements << sortKeyStatements(e);
    if (current < 4)
        statements << versionFourStatements(e);
    if (current < 5)
        statements << versionFiveStatements(e);
    if (current < 6)
        statements << versionSixStatements(e);
    statements << SqlDialect::writeSchemaVersion(e, Version);
    for (const QString &statement : statements) {
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}
