/*
 * Builds and runs the SQL behind the folder lists. Every folder query filters SJNote through
 * folderCondition and bindFolder, so ID lists, membership checks and sort ranks all see the same
 * messages. ids() gives the shown order, and rows() fetches the shown columns in pages of
 * PageSize, joined with each message's lowest-ID number row. addDeliveries() then adds report
 * counts for those rows. Sorting returns one rank per shown row through RowOrder: number columns
 * rank by value, and text columns merge equal texts and fall back to TextOrder when the stored
 * order or bytes differ from what the list shows.
 */
#include "FolderQuery.h"

#include "MessageCodes.h"
#include "RowOrder.h"
#include "SqlDialect.h"
#include "TextOrder.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>

namespace {

// The first number row of a message: the lowest NUM_INFO.ID that points to it.
const QString kFirstNumberJoin = QStringLiteral(" LEFT JOIN NUM_INFO n ON n.ID ="
                                                " (SELECT MIN(m.ID) FROM NUM_INFO m WHERE m.NO_Relation = s.ID)");

// readRow reads these by position, so adding or moving a column means shifting every q.value index
// after it.
const QString kRowColumns = QStringLiteral(
    "s.ID, s.Info_Sort, s.Info_Read_State, s.Info_Del_State, s.Send_Info, s.SA_DateTime, s.Timming_Send,"
    " s.Send_Oder, s.YX_Days, s.Free_Info, s.SEND_WF, s.SEND_YF, s.SEND_Err, s.User_Name,"
    " n.Client_Name, n.HandSet_NO");

// Reads one row of a query selecting kRowColumns; the n.* values are null when the message has no
// number row, and they come out as empty strings.
FolderRow readRow(const QSqlQuery &q)
{
    FolderRow r;
    r.id = q.value(0).toLongLong();
    r.infoSort = q.value(1).toInt();
    r.readState = q.value(2).toInt();
    r.delState = q.value(3).toInt();
    r.sendInfo = q.value(4).toString();
    r.saDateTime = q.value(5).toString();
    r.timmingSend = q.value(6).toString();
    r.sendOder = q.value(7).toInt();
    r.yxDays = q.value(8).toInt();
    r.freeInfo = q.value(9).toInt();
    r.sendWf = q.value(10).toLongLong();
    r.sendYf = q.value(11).toLongLong();
    r.sendErr = q.value(12).toLongLong();
    r.userName = q.value(13).toString();
    r.firstName = q.value(14).toString();
    r.firstNumber = q.value(15).toString();
    return r;
}

} // namespace

FolderQuery::FolderQuery(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QString FolderQuery::folderCondition(int folder, const ListFilter &filter) const
{
    // The deleted folder ignores Info_Sort, so it lists every message with Info_Del_State=1
    // whatever its folder. The filter clause begins with " and ", so it must follow a WHERE.
    const QString where = folder == Deleted ? QStringLiteral(" WHERE s.Info_Del_State=1")
                                            : QStringLiteral(" WHERE s.Info_Sort=:folder AND s.Info_Del_State=0");
    return where + filter.sql(QStringLiteral("s.User_ID"));
}

void FolderQuery::bindFolder(QSqlQuery &query, int folder, const ListFilter &filter) const
{
    // Only the non-deleted condition contains :folder, so it is bound only then.
    if (folder != Deleted)
        query.bindValue(QStringLiteral(":folder"), folder);
    filter.bind(query);
}

QVector<qint64> FolderQuery::ids(int folder, const ListFilter &filter, Qt::SortOrder timeOrder) const
{
    QVector<qint64> result;
    // Folder numbers outside Inbox..Deleted, 0 included, return an empty list without a query.
    if (folder < Inbox || folder > Deleted)
        return result;
    QString sql = QStringLiteral("SELECT s.ID FROM SJNote s") + folderCondition(folder, filter);
    // In every order the ID breaks ties, so equal times keep a stable order between loads; e.g.
    // IDs 7 and 9 at the same time list as 9, 7 when descending.
    if (folder == Queue)
        sql += QStringLiteral(" ORDER BY s.Send_Oder DESC, s.SA_DateTime, s.ID");
    else if (timeOrder == Qt::DescendingOrder)
        sql += QStringLiteral(" ORDER BY s.SA_DateTime DESC, s.ID DESC");
    else
        sql += QStringLiteral(" ORDER BY s.SA_DateTime, s.ID");
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    bindFolder(q, folder, filter);
    // A failed query gives an empty list, the same as an empty folder.
    if (!q.exec())
        return result;
    while (q.next())
        result.append(q.value(0).toLongLong());
    return result;
}

bool FolderQuery::holds(int folder, const ListFilter &filter, qint64 id) const
{
    if (folder < Inbox || folder > Deleted)
        return false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // This is the condition of ids() plus the ID, so a message passes only if a fresh load would
    // list it.
    q.prepare(
        QStringLiteral("SELECT 1 FROM SJNote s") + folderCondition(folder, filter) + QStringLiteral(" AND s.ID=:id"));
    bindFolder(q, folder, filter);
    q.bindValue(QStringLiteral(":id"), id);
    return q.exec() && q.next();
}

QString FolderQuery::timeOf(qint64 id) const
{
    QSqlQuery q(m_db);
    // This is not limited to any folder or deletion state.
    q.prepare(QStringLiteral("SELECT SA_DateTime FROM SJNote WHERE ID=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

void FolderQuery::addDeliveries(QList<FolderRow> &rows) const
{
    if (rows.isEmpty())
        return;
    // Maps each message ID to its index, so result rows, which arrive grouped by NO_Relation in
    // any order, land on the right FolderRow.
    QHash<qint64, qsizetype> at;
    QStringList marks;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        at.insert(rows.at(i).id, i);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Recipients whose Report_State is NoReport are left out, so COUNT(*) is the reports asked for
    // and SUM is the delivered ones. For example, states Delivered, NoReport and one other give
    // delivered 1 and reportsAsked 2. A message with no such recipient gets no result row and
    // keeps its counts.
    q.prepare(QStringLiteral("SELECT NO_Relation, SUM(CASE WHEN Report_State = %1 THEN 1 ELSE 0 END), COUNT(*)"
                             " FROM NUM_INFO WHERE NO_Relation IN (%2) AND Report_State <> %3 GROUP BY NO_Relation")
                  .arg(QString::number(MessageCodes::Delivered), marks.join(QLatin1Char(',')),
                      QString::number(MessageCodes::NoReport)));
    // The bind order matches the placeholders, one for each row in the order of rows.
    for (const FolderRow &row : std::as_const(rows))
        q.addBindValue(row.id);
    // On failure every row keeps the counts it had.
    if (!q.exec())
        return;
    while (q.next()) {
        FolderRow &row = rows[at.value(q.value(0).toLongLong())];
        row.delivered = q.value(1).toLongLong();
        row.reportsAsked = q.value(2).toLongLong();
    }
}

bool FolderQuery::hasReports() const
{
    QSqlQuery q(m_db);
    // LIMIT 1 lets the database stop at the first row; the result is true whenever SMS_Report_Ref
    // has any row.
    return q.exec(QStringLiteral("SELECT 1 FROM SMS_Report_Ref LIMIT 1")) && q.next();
}

QList<FolderRow> FolderQuery::rows(const QVector<qint64> &ids) const
{
    QList<FolderRow> result;
    // Splits the IDs into chunks of PageSize placeholders; for example, 250 IDs run three queries
    // of 100, 100 and 50.
    for (qsizetype start = 0; start < ids.size(); start += PageSize) {
        const qsizetype count = qMin<qsizetype>(PageSize, ids.size() - start);
        QStringList marks;
        marks.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT ") + kRowColumns + QStringLiteral(" FROM SJNote s") + kFirstNumberJoin
            + QStringLiteral(" WHERE s.ID IN (%1)").arg(marks.join(QLatin1Char(','))));
        for (qsizetype i = 0; i < count; ++i)
            q.addBindValue(ids.at(start + i));
        // A failed page is skipped and later pages are still read, so the result then lacks that
        // page's rows.
        if (!q.exec())
            continue;
        // Rows come in the database's order, not the order of ids.
        while (q.next())
            result.append(readRow(q));
    }
    return result;
}

std::vector<qint64> FolderQuery::sortRanks(
    int folder, const ListFilter &filter, SortField field, const RowOrder &rows) const
{
    switch (field) {
    case SortField::ReadState:
        return numberRanks(folder, filter, QStringLiteral("s.Info_Read_State"), rows);
    case SortField::Priority:
        return numberRanks(folder, filter, QStringLiteral("s.Send_Oder"), rows);
    case SortField::Validity:
        return numberRanks(folder, filter, QStringLiteral("s.YX_Days"), rows);
    case SortField::Free:
        return numberRanks(folder, filter, QStringLiteral("s.Free_Info"), rows);
    // COALESCE counts null counters as zero, and a zero total ranks 0 rather than dividing by it;
    // for example, WF 2, YF 5 and Err 3 give (5+3)*100/10 = 80.
    case SortField::Ratio:
        // The whole percent of numbers dealt with, as "比率" shows it.
        return numberRanks(folder, filter,
            QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE (%2) * 100 / (%1) END")
                .arg(QStringLiteral("COALESCE(s.SEND_WF, 0) + COALESCE(s.SEND_YF, 0)"
                                    " + COALESCE(s.SEND_Err, 0)"),
                    QStringLiteral("COALESCE(s.SEND_YF, 0) + COALESCE(s.SEND_Err, 0)")),
            rows);
    case SortField::Party:
    case SortField::Content:
    case SortField::User:
        return textRanks(folder, filter, field, rows);
    }
    // Reached only for a value outside the enum; every row then ranks 0.
    return std::vector<qint64>(rows.size(), 0);
}

std::vector<qint64> FolderQuery::numberRanks(
    int folder, const ListFilter &filter, const QString &expression, const RowOrder &rows) const
{
    // The rank is the column's value itself, and rows the query does not return keep 0.
    std::vector<qint64> rank(rows.size(), 0);
    if (folder < Inbox || folder > Deleted)
        return rank;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT s.ID, %1 FROM SJNote s").arg(expression) + folderCondition(folder, filter));
    bindFolder(q, folder, filter);
    if (!q.exec())
        return rank;
    while (q.next()) {
        // A negative row means the message is in the folder but not among the shown rows, so it is
        // skipped.
        const int row = rows.rowOf(q.value(0).toLongLong());
        if (row >= 0)
            rank[size_t(row)] = q.value(1).toLongLong();
    }
    return rank;
}

std::vector<qint64> FolderQuery::textRanks(
    int folder, const ListFilter &filter, SortField field, const RowOrder &rows) const
{
    // The party as the list shows it is kept in a column of its own; the inbox shows a text as it
    // came, other folders show a WAP push by subject and address.
    const QString column = field == SortField::Party ? QStringLiteral("s.Party_Shown")
        : field == SortField::Content                ? QStringLiteral("s.Send_Info")
                                                     : QStringLiteral("s.User_Name");
    // The subject-and-address form applies only to the content column outside the inbox.
    const bool wapShown = field == SortField::Content && folder != Inbox;
    const QByteArrayView wapMark("\xC2\xA7"); // "§" of a WAP push
    // Bytes another program wrote that are not UTF-8 are compared as the list decodes them.
    auto shownAsStored = [&](QByteArrayView text) {
        // True when the stored bytes can be compared as they are: valid UTF-8 and not a WAP push
        // that the list rewrites.
        return QUtf8StringView(text.data(), text.size()).isValidUtf8() && !(wapShown && text.contains(wapMark));
    };

    // The messages come in the database's order of the texts, equal texts next to each other.
    // Each distinct text is kept once, the ones the list shows otherwise are changed into what it
    // shows, and each row gets the number of its text (-1 when the folder no longer holds its
    // message). Mostly the database's order is the list's already, and the numbers are the ranks;
    // otherwise the texts are put in order first.
    std::vector<qint64> rank(rows.size(), -1);
    // texts keeps one entry per distinct text; changed holds, by index, the shown form of the
    // entries whose stored bytes differ from it.
    TextOrder::Texts texts;
    // Room the texts may take; memory that stays unused is never touched.
    texts.starts.reserve(rows.size() + 1);
    texts.pool.reserve(qsizetype(rows.size()) * 32);
    bool inOrder = true;
    QSqlQuery q(m_db);
    if (execTexts(q, folder, filter, column)) {
        QByteArray previous;
        while (q.next()) {
            const QByteArray text = q.value(1).toByteArray();
            // Only adjacent duplicates are merged, which relies on ORDER BY placing equal texts
            // next to each other.
            if (texts.size() == 0 || text != previous) {
                // inOrder stays true only while each new distinct text sorts after the previous
                // one under TextOrder::less.
                inOrder = inOrder && (texts.size() == 0 || TextOrder::less(previous, text));
                previous = text;
                texts.append(text);
                // A rewritten text may belong elsewhere in the order, so it forces the full
                // TextOrder ranking.
                if (!shownAsStored(text)) {
                    inOrder = false;
                    // Bytes that are not UTF-8 are decoded by the database, as the list reads
                    // them; valid ones are only rewritten for the WAP mark.
                    const QString shown = QUtf8StringView(text.constData(), text.size()).isValidUtf8()
                        ? QString::fromUtf8(text)
                        : decoded(text);
                    texts.changed[texts.size() - 1]
                        = (wapShown && text.contains(wapMark) ? MessageCodes::ContentText(shown) : shown).toUtf8();
                }
            }
            // Rows not shown are skipped, but their text still counts as a distinct entry.
            const int row = rows.rowOf(q.value(0).toLongLong());
            if (row >= 0)
                rank[size_t(row)] = qint64(texts.size()) - 1;
        }
    }
    if (inOrder) {
        // The empty text, which can only come first, ranks 0 like a row without a message.
        const qint64 first = texts.size() > 0 && texts.at(0).isEmpty() ? 0 : 1;
        for (qint64 &each : rank)
            each = each < 0 ? 0 : each + first;
        return rank;
    }
    // TextOrder::ranks gives each distinct text its place in the list's order; each row's text
    // index is replaced by that rank, and rows still at -1 become 0.
    const std::vector<qint64> textRank = TextOrder::ranks(texts);
    for (qint64 &each : rank)
        each = each < 0 ? 0 : textRank[size_t(each)];
    return rank;
}

bool FolderQuery::execTexts(QSqlQuery &query, int folder, const ListFilter &filter, const QString &column) const
{
    if (folder < Inbox || folder > Deleted)
        return false;
    query.setForwardOnly(true);
    // The raw bytes are selected through SqlDialect for this engine, while ORDER BY uses the
    // column itself, so the order is the database's.
    query.prepare(
        QStringLiteral("SELECT s.ID, %1 FROM SJNote s").arg(SqlDialect::textBytes(SqlDialect::engineOf(m_db), column))
        + folderCondition(folder, filter) + QStringLiteral(" ORDER BY ") + column);
    bindFolder(query, folder, filter);
    return query.exec();
}

QString FolderQuery::decoded(const QByteArray &bytes) const
{
    QSqlQuery q(m_db);
    // Asks the database to turn the bytes back into text; if that query fails, the bytes are read
    // as UTF-8.
    q.prepare(QStringLiteral("SELECT ") + SqlDialect::textFromBytes(SqlDialect::engineOf(m_db), QStringLiteral("?")));
    q.addBindValue(bytes);
    if (!q.exec() || !q.next())
        return QString::fromUtf8(bytes);
    return q.value(0).toString();
}

QString FolderQuery::Accept_Sstr(int kind, qint64 rsId) const
{
    // Any kind other than 2 returns an empty string without a query.
    if (kind != 2)
        return QString();
    QSqlQuery q(m_db);
    // Ordering by ID and reading one row picks the lowest-ID number row, the same row
    // kFirstNumberJoin joins; for example, name "A" and number "123" give "|A|123".
    q.prepare(QStringLiteral("SELECT Client_Name, HandSet_NO FROM NUM_INFO WHERE NO_Relation=? ORDER BY ID"));
    q.addBindValue(rsId);
    if (!q.exec() || !q.next())
        return QString();
    return QStringLiteral("|%1|%2").arg(q.value(0).toString(), q.value(1).toString());
}
