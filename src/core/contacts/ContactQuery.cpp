/*
 * Turns the search bar's choices into a ContactQuery and that query into SQL. The named
 * constructors set the kind: everything, one directory, a text search or a sex filter. search
 * splits the typed text into terms, each a list of columns with one escaped LIKE pattern.
 * condition writes the WHERE fragment with named placeholders and bind fills those same
 * placeholders, so the two must be applied to one prepared query. ids combines them with the
 * visibility filter and an order, and returns the matching contact IDs.
 */
#include "ContactQuery.h"

#include "ContactTables.h"
#include "core/store/SqlDialect.h"

#include <QSqlQuery>
#include <algorithm>
#include <array>

namespace {

struct FieldInfo
{
    const char16_t *label;
    const char *column;
    const char *initials; // "" when the field has no companion column
    bool initialsSelectable;
};

// The search bar's fields: caption, column, initials column, and whether "音码查询" is offered.
// Sex, numbers and e-mail are searched by rules of their own (see searchedColumns()).
constexpr std::array<FieldInfo, ContactQuery::FieldCount> kFields { {
    { u"姓名", "Link_men", "Link_men_PY", true },
    { u"性别", "Sex", "", false },
    { u"单位名", "Yehu_Unit", "Yehu_Unit_PY", true },
    { u"部门", "Yehu_Part", "Yehu_Part_PY", true },
    { u"职务", "Yehu_Duty", "", false },
    { u"通信联系号码", "Link_Tel1", "", true },
    { u"电子邮件", "Email1", "", false },
    { u"家庭—国家/地区", "Adress_Country", "Adress_Country_PY", false },
    { u"家庭—省/自治区", "Adress_Section", "Adress_Section_PY", true },
    { u"家庭—城市", "Adress_City", "Adress_City_PY", true },
    { u"家庭—区域", "Adress_Area", "Adress_Area_PY", true },
    { u"家庭—路段", "Adress_Small_Area", "Adress_Small_Area_PY", true },
    { u"家庭—详细地址", "Adress_Detail", "", true },
    { u"家庭—邮政编码", "Adress_Link_Code", "", false },
    { u"单位—国家/地区", "Yehu_Country", "Yehu_Country_PY", true },
    { u"单位—省/自治区", "Yehu_Section", "Yehu_Section_PY", true },
    { u"单位—单位城市", "Yehu_City", "Yehu_City_PY", true },
    { u"单位—单位区域", "Yehu_Area", "Yehu_Area_PY", true },
    { u"单位—单位路段", "Yehu_Small_Area", "Yehu_Small_Area_PY", true },
    { u"单位—详细地址", "Yehu_Detail", "", true },
    { u"单位—邮政编码", "Yehu_Link_Code", "", false },
} };

const FieldInfo &info(ContactQuery::Field field)
{
    const int i = int(field);
    // An out-of-range field falls back to the first entry (姓名) instead of reading past the table.
    return kFields.at(i >= 0 && i < ContactQuery::FieldCount ? i : 0);
}

// %1 becomes the term index, giving :pattern0, :pattern1 and so on, one for each term.
const QString PatternParam = QStringLiteral(":pattern%1");
const QString DirectoryParam = QStringLiteral(":directory");
const QString SexParam = QStringLiteral(":sex");

} // namespace

QString ContactQuery::fieldLabel(Field field)
{
    return QString::fromUtf16(info(field).label);
}

QString ContactQuery::matchLabel(Match match)
{
    switch (match) {
    case Match::Begins:
        return QStringLiteral("开头=");
    case Match::Contains:
        return QStringLiteral("中间=");
    case Match::Ends:
        return QStringLiteral("结尾=");
    case Match::Equals:
        return QStringLiteral("完全相同");
    }
    return QString();
}

QStringList ContactQuery::fieldLabels()
{
    QStringList labels;
    for (int i = 0; i < FieldCount; ++i)
        labels << fieldLabel(Field(i));
    return labels;
}

QStringList ContactQuery::matchLabels()
{
    QStringList labels;
    for (int i = 0; i < MatchCount; ++i)
        labels << matchLabel(Match(i));
    return labels;
}

QStringList ContactQuery::sexLabels()
{
    return { QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知") };
}

QString ContactQuery::initialsColumn(Field field)
{
    return QString::fromLatin1(info(field).initials);
}

bool ContactQuery::initialsSelectable(Field field)
{
    return info(field).initialsSelectable;
}

// Numbers and e-mail always search several columns, any of which may match. Other fields use their
// initials column only when asked for, offered for that field and present; otherwise they use
// their own column.
QStringList ContactQuery::searchedColumns(Field field, bool initials)
{
    switch (field) {
    case Field::Numbers:
        return { QStringLiteral("Link_Tel1"), QStringLiteral("Fax"), QStringLiteral("Link_Tel") };
    case Field::Email:
        return { QStringLiteral("Email1"), QStringLiteral("Email2") };
    default:
        break;
    }
    const QString companion = initialsColumn(field);
    if (initials && initialsSelectable(field) && !companion.isEmpty())
        return { companion };
    return { QString::fromLatin1(info(field).column) };
}

QString ContactQuery::likePattern(const QString &text, Match match)
{
    return likePattern(text, match, [](QChar) { return false; });
}

// Prefixes %, _ and EscapeChar with EscapeChar so they match literally, and turns each character
// anyOne picks into the one-character wildcard _. Then it adds % according to the match: "ab" with
// Contains gives %ab%, and with Ends gives %ab.
QString ContactQuery::likePattern(const QString &text, Match match, const std::function<bool(QChar)> &anyOne)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (anyOne(c)) {
            escaped += QLatin1Char('_');
            continue;
        }
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == EscapeChar)
            escaped += EscapeChar;
        escaped += c;
    }
    const QString any = QStringLiteral("%");
    switch (match) {
    case Match::Begins:
        return escaped + any;
    case Match::Contains:
        return any + escaped + any;
    case Match::Ends:
        return any + escaped;
    case Match::Equals:
        return escaped;
    }
    return escaped;
}

bool ContactQuery::isInitialLetter(QChar c)
{
    // Only ASCII letters count as initials; every other character, Chinese ones included, stands
    // for itself.
    return c.unicode() < 0x80 && c.isLetter();
}

ContactQuery ContactQuery::everything()
{
    ContactQuery q;
    q.m_kind = Kind::Everything;
    return q;
}

ContactQuery ContactQuery::inDirectory(qint64 directoryId)
{
    ContactQuery q;
    q.m_kind = Kind::Directory;
    q.m_directory = directoryId;
    return q;
}

ContactQuery ContactQuery::search(Field field, Match match, const QString &text, bool initials)
{
    ContactQuery q;
    q.m_kind = Kind::Search;
    q.m_field = field;
    const QString typed = text.trimmed();
    const QStringList own = searchedColumns(field, false);
    const QStringList companion = searchedColumns(field, initials);
    // When no initials column applies, both lists are the field's own columns and one term with
    // the plain pattern is enough.
    if (companion == own) {
        q.m_terms = { { own, likePattern(typed, match) } };
        return q;
    }
    // Letters stand for initials, every other character for itself: 王 finds 王小明 by his name,
    // "wxm" by his initials. Mixed text ("王xm") holds both at their places: the name must have
    // 王 first and the initials XM after it, so 汪小敏 (WXM) is not found.
    const bool letters = std::any_of(typed.begin(), typed.end(), isInitialLetter);
    const bool others = !std::all_of(typed.begin(), typed.end(), isInitialLetter);
    const auto notLetter = [](QChar c) { return !isInitialLetter(c); };
    // For 王xm with Begins, the initials column gets _xm% and the name column gets 王__%, each
    // keeping its positions. Text of only letters, or only other characters, yields a single term
    // with the plain pattern, and empty text yields one term on the initials column.
    if (letters || typed.isEmpty())
        q.m_terms.append({ companion, others ? likePattern(typed, match, notLetter) : likePattern(typed, match) });
    if (others)
        q.m_terms.append({ own, letters ? likePattern(typed, match, isInitialLetter) : likePattern(typed, match) });
    return q;
}

ContactQuery ContactQuery::bySex(int sexCode)
{
    ContactQuery q;
    q.m_kind = Kind::Search;
    q.m_field = Field::Sex;
    q.m_sex = sexCode;
    return q;
}

QString ContactQuery::condition(SqlEngine engine) const
{
    switch (m_kind) {
    case Kind::Nothing:
        // Nothing matches no row and Everything matches every row, so both still fit into the
        // surrounding AND.
        return QStringLiteral("1 = 0");
    case Kind::Everything:
        return QStringLiteral("1 = 1");
    case Kind::Directory:
        return QStringLiteral("UNIT_Relative = %1").arg(DirectoryParam);
    case Kind::Search:
        break;
    }
    if (m_field == Field::Sex)
        return QStringLiteral("Sex = %1").arg(SexParam);
    // Each term holds when any of its columns matches; every term must hold.
    QStringList terms;
    for (qsizetype t = 0; t < m_terms.size(); ++t) {
        QStringList alternatives;
        for (const QString &column : m_terms.at(t).columns)
            alternatives << SqlDialect::caseInsensitiveLike(engine, column, PatternParam.arg(t), EscapeChar);
        terms << QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" OR ")));
    }
    return terms.join(QStringLiteral(" AND "));
}

// Binds the placeholders condition wrote: the directory, the sex code, or one pattern for each
// term. Everything and Nothing bind none.
void ContactQuery::bind(QSqlQuery &query) const
{
    switch (m_kind) {
    case Kind::Directory:
        query.bindValue(DirectoryParam, m_directory);
        break;
    case Kind::Search:
        if (m_field == Field::Sex)
            query.bindValue(SexParam, m_sex);
        else
            for (qsizetype t = 0; t < m_terms.size(); ++t)
                query.bindValue(PatternParam.arg(t), m_terms.at(t).pattern);
        break;
    default:
        break;
    }
}

QVector<qint64> ContactQuery::ids(
    QSqlDatabase db, qint64 operatorId, const QString &sortColumn, Qt::SortOrder order) const
{
    QVector<qint64> found;
    // Nothing returns an empty list without touching the database.
    if (m_kind == Kind::Nothing)
        return found;
    QString orderBy = QStringLiteral("ID");
    if (!sortColumn.isEmpty()) {
        const QString direction = order == Qt::DescendingOrder ? QStringLiteral("DESC") : QStringLiteral("ASC");
        // NULLs sort as empty text, and ID breaks ties in the same direction: a descending sort on
        // Fax gives COALESCE(Fax, '') DESC, ID DESC.
        orderBy = QStringLiteral("COALESCE(%1, '') %2, ID %2").arg(sortColumn, direction);
    }
    // One directory is read through the tree index. Everything else reads most of the table, where
    // "+UNIT_list" keeps the planner off that index: a lookup per row would be slower than a scan.
    const QString kindColumn = m_kind == Kind::Directory ? QStringLiteral("UNIT_list") : QStringLiteral("+UNIT_list");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID FROM Linker_Info WHERE %1 = 0 AND %2 AND %3 ORDER BY %4")
                  .arg(kindColumn, ContactTables::visibleSql(), condition(SqlDialect::engineOf(db)), orderBy));
    // The visibility values and the query's own values are bound by name into the one prepared
    // statement; a failed exec returns the empty list.
    ContactTables::bindVisible(q, operatorId);
    bind(q);
    if (!q.exec())
        return found;
    while (q.next())
        found.append(q.value(0).toLongLong());
    return found;
}
