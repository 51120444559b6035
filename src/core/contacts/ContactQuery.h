#pragma once

#include "core/store/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>
#include <functional>

class QSqlQuery;

// Which contacts the address book lists: every contact, those of one directory, or those a search
// finds. A search names a field, a match mode and the text typed; the text always reaches SQL as a
// bound LIKE pattern with the wildcards of the text escaped, so "50%" or "a_b" find exactly that.
// The operator's visibility rule is added by ids(), never left to the caller.
class ContactQuery final
{
public:
    // The search bar's field list, in its order.
    enum class Field {
        Name,
        Sex,
        Unit,
        Department,
        Duty,
        Numbers,
        Email,
        HomeCountry,
        HomeProvince,
        HomeCity,
        HomeArea,
        HomeRoad,
        HomeDetail,
        HomePostcode,
        WorkCountry,
        WorkProvince,
        WorkCity,
        WorkArea,
        WorkRoad,
        WorkDetail,
        WorkPostcode,
    };
    static constexpr int FieldCount = 21;

    // The match list, in its order.
    enum class Match { Begins, Contains, Ends, Equals };
    static constexpr int MatchCount = 4;

    enum class Kind { Nothing, Everything, Directory, Search };

    // The character that makes the next one in a pattern literal.
    static constexpr QChar EscapeChar = QLatin1Char('\\');

    static QString fieldLabel(Field field);
    static QString matchLabel(Match match);
    static QStringList fieldLabels();
    static QStringList matchLabels();
    // The texts of the sex list ("男", "女", "未知"), indexed by the stored code.
    static QStringList sexLabels();

    // The companion column holding the field's pinyin initials; "" when it has none.
    static QString initialsColumn(Field field);
    // Whether the "音码查询" toggle may be used with the field. A field whose toggle is disabled is
    // searched in its own column even while the toggle stays checked.
    static bool initialsSelectable(Field field);
    // The columns a search of the field compares (any of them matching is enough); with initials,
    // the columns that the letters of a search text are compared with.
    static QStringList searchedColumns(Field field, bool initials);

    // The text as a LIKE pattern for the match mode, its own "%", "_" and escape characters
    // escaped; characters for which anyOne() is true stand for any one character.
    static QString likePattern(const QString &text, Match match);
    static QString likePattern(const QString &text, Match match, const std::function<bool(QChar)> &anyOne);
    // The characters of a search text that stand for initials while "音码查询" is on: the Latin
    // letters. Everything else typed (Chinese characters, digits) is matched in the field itself.
    static bool isInitialLetter(QChar c);

    ContactQuery() = default;
    static ContactQuery everything();
    static ContactQuery inDirectory(qint64 directoryId);
    // A text search; the text is trimmed. Sex is searched by code: use bySex(). With initials, the
    // text's letters match the field's initials and its other characters the field itself, each
    // at its place (see isInitialLetter()).
    static ContactQuery search(Field field, Match match, const QString &text, bool initials);
    static ContactQuery bySex(int sexCode);

    Kind kind() const { return m_kind; }
    qint64 directoryId() const { return m_directory; }
    Field field() const { return m_field; }

    // The condition for a WHERE clause after "UNIT_list = 0 AND visibility AND ", and its binding.
    QString condition(SqlEngine engine) const;
    void bind(QSqlQuery &query) const;

    // The contacts the operator sees that meet the condition: in table order (by ID), or by the
    // given column (a Linker_Info column name; an empty value sorts as empty text), then by ID.
    QVector<qint64> ids(QSqlDatabase db, qint64 operatorId, const QString &sortColumn = QString(),
        Qt::SortOrder order = Qt::AscendingOrder) const;

private:
    Kind m_kind = Kind::Nothing;
    qint64 m_directory = 0;
    Field m_field = Field::Name;
    // One LIKE pattern over columns (any of them matching); every term must hold.
    struct Term
    {
        QStringList columns;
        QString pattern;
    };
    QList<Term> m_terms;
    int m_sex = 0;
};
