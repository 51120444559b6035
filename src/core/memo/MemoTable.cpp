/*
 * Reads and writes memo rows of BeiWang_Info with prepared statements and bound values. Every
 * select uses kColumns, and readMemo() depends on its order. insert() and update() bind
 * fieldValues() in the order of their column lists, and update() binds some of those values a
 * second time for its sent-mark CASE. A failed statement stores its error in m_lastError and
 * returns an empty list, nullopt, -1 or false; a later successful statement leaves that error as
 * it was.
 */
#include "MemoTable.h"

#include "MemoLead.h"
#include "MemoRules.h"
#include "core/store/DbTime.h"
#include "core/store/SqlDialect.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// This order is the one readMemo() reads by index: 0 is ID and 16 is Snote_Label.
const QString kColumns = QStringLiteral(
    "ID, Thing_Main, Thing_Main_Sort, Linker, Linker_ID, Oder_JB, Start_Time, End_Time, Standing_Time,"
    " Wake_Time_OR, Wake_Time, Thing_Matter, Snote_Inform_OR, Inform_Time, Inform_Number, Inform_Matter,"
    " Snote_Label");

QString timeText(const QDateTime &moment)
{
    // An invalid moment is stored as an empty text, not as a formatted one.
    return moment.isValid() ? DbTime::toText(moment) : QString();
}

Memo readMemo(const QSqlQuery &q)
{
    Memo m;
    m.id = q.value(0).toLongLong();
    m.subject = q.value(1).toString();
    m.subjectType = q.value(2).toString();
    m.linker = q.value(3).toString();
    m.linkerId = q.value(4).toString();
    m.priority = q.value(5).toString();
    m.start = DbTime::fromText(q.value(6).toString());
    m.end = DbTime::fromText(q.value(7).toString());
    m.duration = q.value(8).toString();
    // A flag counts as set only when its column holds 1; NULL or any other value reads as false.
    m.remind = q.value(9).toInt() == 1;
    m.remindLead = q.value(10).toInt();
    m.details = q.value(11).toString();
    m.notice = q.value(12).toInt() == 1;
    m.noticeLead = q.value(13).toInt();
    m.noticeNumber = q.value(14).toString();
    m.noticeText = q.value(15).toString();
    m.noticeSent = q.value(16).toInt() == 1;
    return m;
}

// A typed text as a LIKE pattern that finds it anywhere, its wildcards taken literally.
QString containsPattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        // Example: "50%_off" becomes "%50\%\_off%", which list() matches with ESCAPE '\'. An empty
        // text gives "%%", which matches every non-NULL value.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString columnOf(MemoTable::Field field)
{
    switch (field) {
    case MemoTable::Field::Subject:
        return QStringLiteral("Thing_Main");
    case MemoTable::Field::SubjectType:
        return QStringLiteral("Thing_Main_Sort");
    case MemoTable::Field::Linker:
        return QStringLiteral("Linker");
    case MemoTable::Field::Priority:
        return QStringLiteral("Oder_JB");
    // Duration and Reminder both fall through to Standing_Time. list() handles Reminder itself
    // before it would reach this function.
    case MemoTable::Field::Duration:
    case MemoTable::Field::Reminder:
        break;
    }
    return QStringLiteral("Standing_Time");
}

// The values every save writes, in the order of the insert's and the update's columns. A notice
// text built from the start follows the start (`before`: the row as it was).
QList<QVariant> fieldValues(Memo m, const std::optional<Memo> &before)
{
    // Works on a copy, so the caller's memo keeps its text. The indices are: 0-3 subject, type,
    // contact and priority; 4-6 start, end and duration; 7-9 reminder flag, lead and details;
    // 10-13 notice flag, lead, number and text. An unticked reminder or notice stores lead 0, and
    // an unticked notice also stores an empty number and text. update() depends on indices 4 and
    // 10-13.
    m.noticeText = MemoRules::currentNoticeText(m, before);
    return { m.subject, m.subjectType, m.linker, m.priority, timeText(m.start), timeText(m.end), m.duration,
        m.remind ? 1 : 0, m.remind ? m.remindLead : 0, m.details, m.notice ? 1 : 0, m.notice ? m.noticeLead : 0,
        m.notice ? m.noticeNumber : QString(), m.notice ? m.noticeText : QString() };
}

} // namespace

MemoTable::MemoTable(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QList<Memo> MemoTable::list(const Filter &filter) const
{
    QString where;
    QList<QVariant> values;
    switch (filter.kind) {
    case Filter::Kind::All:
        break;
    case Filter::Kind::Pending:
        where = QStringLiteral(" WHERE End_Time > ?");
        values << DbTime::toText(filter.now);
        break;
    case Filter::Kind::Past:
        where = QStringLiteral(" WHERE End_Time < ?");
        values << DbTime::toText(filter.now);
        break;
    case Filter::Kind::Search:
        if (filter.field == Field::Reminder) {
            // The column shows the lead's text, or "没有提示": match what is shown.
            QStringList terms;
            // Each code that MemoLead reports as showing the typed text gets one placeholder in
            // the IN list.
            const QList<int> codes = MemoLead::codesShowing(filter.text);
            if (!codes.isEmpty()) {
                terms << QStringLiteral("(Wake_Time_OR = 1 AND Wake_Time IN (%1))")
                             .arg(QStringList(codes.size(), QStringLiteral("?")).join(u','));
                for (int code : codes)
                    values << code;
            }
            // Memos without a reminder match when the typed text is part of the no-reminder text,
            // and COALESCE makes a NULL flag count as no reminder. When neither term applies, 1 =
            // 0 returns no rows.
            if (MemoLead::NoReminder.contains(filter.text, Qt::CaseInsensitive))
                terms << QStringLiteral("COALESCE(Wake_Time_OR, 0) <> 1");
            where = QStringLiteral(" WHERE ") + (terms.isEmpty() ? QStringLiteral("1 = 0") : terms.join(" OR "));
        } else {
            where = QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(columnOf(filter.field));
            values << containsPattern(filter.text);
        }
        break;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The WHERE part holds only fixed SQL and column names from columnOf(). Every typed value is
    // bound, in the order of values.
    q.prepare(QStringLiteral("SELECT %1 FROM BeiWang_Info%2 ORDER BY ID").arg(kColumns, where));
    for (const QVariant &v : values)
        q.addBindValue(v);
    QList<Memo> memos;
    // On failure the list is empty, just as it is when nothing matches; only m_lastError records
    // the failure.
    if (!q.exec()) {
        m_lastError = q.lastError();
        return memos;
    }
    while (q.next())
        memos.append(readMemo(q));
    return memos;
}

std::optional<Memo> MemoTable::find(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM BeiWang_Info WHERE ID = ?").arg(kColumns));
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError();
        return std::nullopt;
    }
    // A missing row returns nullopt without touching m_lastError.
    if (!q.next())
        return std::nullopt;
    return readMemo(q);
}

qint64 MemoTable::insert(const Memo &memo)
{
    QSqlQuery q(m_db);
    // There are fifteen placeholders: the fourteen field values, then Linker_ID. Label and
    // Snote_Label start at 0, so a new notice has not been sent. SqlDialect appends the engine's
    // clause, and insertedId() reads the new ID from this query.
    q.prepare(
        QStringLiteral(
            "INSERT INTO BeiWang_Info (Thing_Main, Thing_Main_Sort, Linker, Oder_JB, Start_Time, End_Time,"
            " Standing_Time, Wake_Time_OR, Wake_Time, Thing_Matter, Snote_Inform_OR, Inform_Time, Inform_Number,"
            " Inform_Matter, Linker_ID, Label, Snote_Label) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)")
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    for (const QVariant &v : fieldValues(memo, std::nullopt))
        q.addBindValue(v);
    // An empty contact ID is bound as NULL, not as an empty text.
    q.addBindValue(memo.linkerId.isEmpty() ? QVariant() : QVariant(memo.linkerId));
    if (!q.exec()) {
        m_lastError = q.lastError();
        return -1;
    }
    return SqlDialect::insertedId(q);
}

bool MemoTable::update(const Memo &memo)
{
    // The row is read first so that fieldValues() can recognise a notice text built from the old
    // contact and type. If the row is missing or the read fails, a text is rebuilt only when it
    // fits the new values.
    const std::optional<Memo> before = find(memo.id);
    // The CASE reads the row as it was before this statement.
    QSqlQuery q(m_db);
    // Snote_Label keeps its value only when the stored start, notice flag, lead, number and text
    // all equal the new ones, with NULLs taken as '' or 0. Otherwise it is reset to 0, so the
    // notice goes out again.
    q.prepare(QStringLiteral(
        "UPDATE BeiWang_Info SET Thing_Main = ?, Thing_Main_Sort = ?, Linker = ?, Oder_JB = ?, Start_Time = ?,"
        " End_Time = ?, Standing_Time = ?, Wake_Time_OR = ?, Wake_Time = ?, Thing_Matter = ?, Snote_Inform_OR = ?,"
        " Inform_Time = ?, Inform_Number = ?, Inform_Matter = ?, Linker_ID = COALESCE(?, Linker_ID), Label = 0,"
        " Snote_Label = CASE WHEN COALESCE(Start_Time, '') = COALESCE(?, '') AND COALESCE(Snote_Inform_OR, 0) = ?"
        " AND COALESCE(Inform_Time, 0) = ? AND COALESCE(Inform_Number, '') = COALESCE(?, '')"
        " AND COALESCE(Inform_Matter, '') = COALESCE(?, '')"
        " THEN Snote_Label ELSE 0 END"
        " WHERE ID = ?"));
    const QList<QVariant> values = fieldValues(memo, before);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A NULL here makes COALESCE keep the stored Linker_ID.
    q.addBindValue(memo.linkerId.isEmpty() ? QVariant() : QVariant(memo.linkerId));
    // After Linker_ID, the binds must follow the CASE: the start (index 4), then the notice flag,
    // lead, number and text (10 to 13), and finally the ID for WHERE.
    q.addBindValue(values.at(4));
    for (int i = 10; i < 14; ++i)
        q.addBindValue(values.at(i));
    q.addBindValue(memo.id);
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    // Also false when no row has this ID.
    return q.numRowsAffected() == 1;
}

bool MemoTable::remove(qint64 id)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM BeiWang_Info WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    // True even when no row had this ID.
    return true;
}

QList<Memo> MemoTable::remindersDue(const QDateTime &after, const QDateTime &upTo) const
{
    // The lead is read with the row, so the moment is worked out here rather than in SQL; a
    // reminder comes before its start, so only memos starting after `after` can still be due.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Start_Time > after compares DbTime texts and only narrows the rows; the exact window is
    // checked below.
    q.prepare(QStringLiteral("SELECT %1 FROM BeiWang_Info WHERE Wake_Time_OR = 1 AND Start_Time > ? ORDER BY ID")
                  .arg(kColumns));
    q.addBindValue(DbTime::toText(after));
    QList<Memo> due;
    if (!q.exec()) {
        m_lastError = q.lastError();
        return due;
    }
    while (q.next()) {
        const Memo m = readMemo(q);
        // A row whose start text does not parse is skipped.
        if (!m.start.isValid())
            continue;
        // Example: a start of 10:30 with a 30-minute lead gives 10:00. That reminder is due on the
        // tick with after 09:59:59 and upTo 10:00:00, and not on the next tick, whose after is
        // 10:00:00.
        const QDateTime moment = m.start.addSecs(-60LL * MemoLead::minutes(m.remindLead));
        if (moment > after && moment <= upTo)
            due.append(m);
    }
    return due;
}
