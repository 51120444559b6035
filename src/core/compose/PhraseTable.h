#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class QSqlError;

// The common-phrase library, table Common_Language: group rows (ID_List 0) and phrase rows
// (ID_List = their group's ID) in one identifier space. Every write is one transaction with its
// values bound; a failed write leaves the table as it was and error() says why.
class PhraseTable final
{
public:
    struct Entry
    {
        qint64 id = 0;
        QString text; // Short_Language: the group's title or the phrase
    };

    // The most characters the phrase dialog lets the operator type.
    static constexpr int MaxPhraseLength = 140;

    explicit PhraseTable(QSqlDatabase db);

    // Groups and phrases in table order.
    QList<Entry> groups() const;
    QList<Entry> phrases(qint64 groupId) const;

    // A new group with the trimmed name; -1 when the name is blank or the insert failed.
    qint64 addGroup(const QString &name);
    bool renameGroup(qint64 groupId, const QString &name);
    // The group and every phrase in it, together or not at all.
    bool deleteGroup(qint64 groupId);

    // A phrase needs an existing group; -1 otherwise (or when the insert failed). An empty text
    // is a phrase like any other.
    qint64 addPhrase(qint64 groupId, const QString &text);
    bool updatePhrase(qint64 phraseId, const QString &text);
    // Several phrases in one transaction; only phrase rows are touched, never a group.
    bool deletePhrases(const QList<qint64> &phraseIds);

    QString error() const { return m_error; }

private:
    bool isGroup(qint64 id) const;
    QList<Entry> select(qint64 listId) const;
    bool fail(const QSqlError &error);

    QSqlDatabase m_db;
    QString m_error;
};
