#pragma once

#include "Memo.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Announces memos whose on-screen reminder comes (start minus the Wake_Time lead), for the window
// to show. tick() is called every second by the program's timer and directly by tests; each
// reminder is announced once, on the first tick at or after its moment.
//
// With a mark file, the moment up to which reminders were announced is kept there, written before
// they are announced: the first tick of the next run announces, once, the reminders that fell due
// while the program was closed. Without one (or on the first run, when the file does not exist
// yet) moments before the first tick are not announced.
class MemoReminders final : public QObject
{
    Q_OBJECT
public:
    static inline const QString MarkFileName = QStringLiteral("MemoReminders.ini");

    explicit MemoReminders(QSqlDatabase db, QObject *parent = nullptr);

    void setMarkFile(const QString &file) { m_markFile = file; }
    void tick(const QDateTime &now);

    // The notification's title and text for a memo.
    static QString title();
    static QString message(const Memo &memo);

signals:
    void reminderDue(const Memo &memo);

private:
    QDateTime readMark() const;
    void writeMark(const QDateTime &moment) const;

    QSqlDatabase m_db;
    QDateTime m_last;
    QString m_markFile;
};
