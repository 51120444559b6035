#pragma once

#include <QString>

class QSqlQuery;

// The operator filter of folder queries and counts: nothing for a super user, "and User_ID = the
// operator" for an ordinary one. The operator's ID is bound, never joined into the text.
class ListFilter final
{
public:
    ListFilter() = default;
    static ListFilter none() { return {}; }
    static ListFilter forOperator(qint64 userId)
    {
        ListFilter f;
        f.m_userId = userId;
        return f;
    }

    bool active() const { return m_userId >= 0; }
    qint64 userId() const { return m_userId; }

    // The condition to append to a WHERE clause (with a leading " and "), or "".
    QString sql(const QString &column = QStringLiteral("User_ID")) const;
    // Binds the operator's ID after the query was prepared with sql().
    void bind(QSqlQuery &query) const;

private:
    qint64 m_userId = -1;
};
