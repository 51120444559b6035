#pragma once

#include "Memo.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>

// Announces memos whose on-screen reminder comes (start minus the Wake_Time lead), for the desktop
// notification. tick() is called every second by the program's timer and directly by tests; each
// reminder is announced once, on the first tick at or after its moment. Moments before the first
// tick (the program was not running) are not announced.
class MemoReminders final : public QObject
{
    Q_OBJECT
public:
    explicit MemoReminders(QSqlDatabase db, QObject *parent = nullptr);

    void tick(const QDateTime &now);

    // The notification's title and text for a memo.
    static QString title();
    static QString message(const Memo &memo);

signals:
    void reminderDue(const Memo &memo);

private:
    QSqlDatabase m_db;
    QDateTime m_last;
};
