#include "FolderQuery.h"

#include "MessageCodes.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The first number row of a message: the lowest NUM_INFO.ID that points to it.
const QString kFirstNumberJoin = QStringLiteral(" LEFT JOIN NUM_INFO n ON n.ID ="
                                                " (SELECT MIN(m.ID) FROM NUM_INFO m WHERE m.NO_Relation = s.ID)");

const QString kRowColumns = QStringLiteral(
    "s.ID, s.Info_Sort, s.Info_Read_State, s.Info_Del_State, s.Send_Info, s.SA_DateTime, s.Timming_Send,"
    " s.Send_Oder, s.YX_Days, s.Free_Info, s.SEND_WF, s.SEND_YF, s.SEND_Err, s.User_Name,"
    " n.Client_Name, n.HandSet_NO");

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
    const QString where = folder == Deleted ? QStringLiteral(" WHERE s.Info_Del_State=1")
                                            : QStringLiteral(" WHERE s.Info_Sort=:folder AND s.Info_Del_State=0");
    return where + filter.sql(QStringLiteral("s.User_ID"));
}

void FolderQuery::bindFolder(QSqlQuery &query, int folder, const ListFilter &filter) const
{
    if (folder != Deleted)
        query.bindValue(QStringLiteral(":folder"), folder);
    filter.bind(query);
}

QVector<qint64> FolderQuery::ids(int folder, const ListFilter &filter, Qt::SortOrder timeOrder) const
{
    QVector<qint64> result;
    if (folder < Inbox || folder > Deleted)
        return result;
    QString sql = QStringLiteral("SELECT s.ID FROM SJNote s") + folderCondition(folder, filter);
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
    if (!q.exec())
        return result;
    while (q.next())
        result.append(q.value(0).toLongLong());
    return result;
}

QString FolderQuery::timeOf(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT SA_DateTime FROM SJNote WHERE ID=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

QList<FolderRow> FolderQuery::rows(const QVector<qint64> &ids) const
{
    QList<FolderRow> result;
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
        if (!q.exec())
            continue;
        while (q.next())
            result.append(readRow(q));
    }
    return result;
}

QVector<FolderQuery::SortKey> FolderQuery::sortKeys(int folder, const ListFilter &filter, SortField field) const
{
    QVector<SortKey> result;
    if (folder < Inbox || folder > Deleted)
        return result;
    QString columns;
    QString join;
    switch (field) {
    case SortField::ReadState:
        columns = QStringLiteral("s.Info_Read_State");
        break;
    case SortField::Party:
        columns = QStringLiteral("s.Info_Sort, s.SEND_WF, s.SEND_YF, s.SEND_Err, n.Client_Name, n.HandSet_NO");
        join = kFirstNumberJoin;
        break;
    case SortField::Content:
        columns = QStringLiteral("s.Send_Info");
        break;
    case SortField::Priority:
        columns = QStringLiteral("s.Send_Oder");
        break;
    case SortField::Validity:
        columns = QStringLiteral("s.YX_Days");
        break;
    case SortField::Free:
        columns = QStringLiteral("s.Free_Info");
        break;
    case SortField::User:
        columns = QStringLiteral("s.User_Name");
        break;
    case SortField::Ratio:
        columns = QStringLiteral("s.SEND_WF, s.SEND_YF, s.SEND_Err");
        break;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT s.ID, %1 FROM SJNote s").arg(columns) + join + folderCondition(folder, filter)
        + QStringLiteral(" ORDER BY s.ID"));
    bindFolder(q, folder, filter);
    if (!q.exec())
        return result;
    while (q.next()) {
        SortKey key;
        key.id = q.value(0).toLongLong();
        switch (field) {
        case SortField::Party: {
            const bool received = folder == Inbox || q.value(1).toInt() == Inbox;
            const qint64 total = q.value(2).toLongLong() + q.value(3).toLongLong() + q.value(4).toLongLong();
            key.text = MessageCodes::RecipientSummary(q.value(5).toString(), q.value(6).toString(), total, received);
            break;
        }
        case SortField::Content:
            key.text = folder == Inbox ? q.value(1).toString() : MessageCodes::ContentText(q.value(1).toString());
            break;
        case SortField::User:
            key.text = q.value(1).toString();
            break;
        case SortField::Ratio: {
            const qint64 wf = q.value(1).toLongLong(), yf = q.value(2).toLongLong(), err = q.value(3).toLongLong();
            key.number = wf + yf + err == 0 ? 0 : (yf + err) * 100 / (wf + yf + err);
            break;
        }
        default:
            key.number = q.value(1).toLongLong();
            break;
        }
        result.append(std::move(key));
    }
    return result;
}

QString FolderQuery::Accept_Sstr(int kind, qint64 rsId) const
{
    if (kind != 2)
        return QString();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Client_Name, HandSet_NO FROM NUM_INFO WHERE NO_Relation=? ORDER BY ID"));
    q.addBindValue(rsId);
    if (!q.exec() || !q.next())
        return QString();
    return QStringLiteral("|%1|%2").arg(q.value(0).toString(), q.value(1).toString());
}
