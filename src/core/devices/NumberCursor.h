#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The waiting numbers of one network group of one queued message, in table order. Rows are read a
// few at a time through the dispatch index; a number is only ever handed out after a conditional
// update has claimed it (waiting → with a device), so a stale row is skipped, never sent twice.
class NumberCursor final
{
public:
    // Groups of NUM_INFO.NO_Type the dispatcher serves: 3 mobile GSM, 1 Unicom GSM, 2 Unicom CDMA,
    // and everything from 4 on (numbers any device may send).
    enum Group { Mobile = 0, UnicomGsm = 1, UnicomCdma = 2, Other = 3 };
    static constexpr int GroupCount = 4;

    struct Row
    {
        qint64 id = 0;
        QString name;
        QString number;
        QString personal;
    };

    NumberCursor() = default;
    NumberCursor(QSqlDatabase db, qint64 messageId, Group group);

    // True when no waiting number is left; reads the next rows when the buffer ran empty.
    bool atEnd();
    // Claims and returns the next waiting number; false when none is left.
    bool take(Row &row);
    // Forgets what was read, so the next look reads the table again (a number came back).
    void requery();

private:
    bool fetch();

    QSqlDatabase m_db;
    qint64 m_messageId = 0;
    Group m_group = Mobile;
    QList<Row> m_rows;
    qsizetype m_next = 0;
    qint64 m_afterId = 0; // rows up to here were read already
    bool m_exhausted = false;
};
