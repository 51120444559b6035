#pragma once

#include "core/store/ListFilter.h"
#include "core/store/MessageStore.h"
#include "core/store/ScheduleStore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <optional>

class SystemSettings;

// What the one-second work queues by itself: timed messages (once and daily), memo notices and
// birthday greetings; and the folder counts it watches. It never talks to a device: what it
// queues is sent by the dispatcher like any other message.
//
// Daily messages: the scheduler's window is the moment up to which it has looked. A daily message
// goes out when its time of day lies between the window and this tick, however far apart they are
// (up to a day), so a tick that comes late neither skips a time nor runs one twice. The window
// moves on only once this workstation's claim on the span is written; a database that is busy or
// refuses leaves it where it was, so the span is looked at again on the next tick and a run missed
// meanwhile goes out when the database takes writes again, once. Such a span may cross midnight
// like any late tick: a 23:59 run missed until 00:01 goes out at 00:01, as that day's run, and the
// next one at 23:59. A claimed run is queued in a transaction of its own, so one message that
// fails holds up no other; it is tried again on every tick until it is queued, until it is no
// longer a daily message waiting for its run, or until a day has passed and its next run takes
// its place. Memo notices and once-timed messages are due from their time on and are marked
// when queued.
class Scheduler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scheduler)
public:
    static inline const QString BirthdayFileName = QStringLiteral("Birthday.ini");
    static inline const QString BirthdayKey = QStringLiteral("Birthday");
    static inline const QString AdvanceKey = QStringLiteral("AUTO_Birthday_BLESS_TIME");
    static constexpr int MaxAdvanceDays = 3;
    // While nobody has a birthday to greet, the contacts are looked through again after this long,
    // not at every tick: the look is a scan of the address book and a read of the settings file.
    static constexpr int GreetingLookSeconds = 60;

    Scheduler(QSqlDatabase db, const SystemSettings *settings, QString birthdayFile, QObject *parent = nullptr);

    // The operator under whom generated messages are filed, and whose folders are counted.
    void setOperator(qint64 userId, const QString &userName, const ListFilter &filter);

    void tick(const QDateTime &now);

    // The birthdays greeted on `today` when greetings go out `advanceDays` ahead. On 28 February of
    // a common year this includes 29 February, which that year does not have.
    static QList<QDate> birthdaysGreetedOn(const QDate &today, int advanceDays);

    std::optional<MessageStore::FolderCounts> counts() const { return m_counts; }

signals:
    // A message the scheduler queued (daily run, memo notice, greeting).
    void messageQueued(qint64 messageId);
    // The counts differ from the last tick's (always on the first); which of the lists changed.
    void countsChanged(const MessageStore::FolderCounts &counts, bool pendingChanged, bool queueChanged);
    void statusText(const QString &text);

private:
    void queueTimed(const QDateTime &now);
    void claimDailyRuns(const QDateTime &now);
    void queueClaimedRuns(const QDateTime &now);
    void queueMemoNotices(const QDateTime &now);
    void queueGreetings(const QDateTime &now);
    void refreshCounts();
    QDate lastGreetingDay();

    QSqlDatabase m_db;
    const SystemSettings *m_settings;
    QString m_birthdayFile;
    ScheduleStore::Author m_author;
    ListFilter m_filter;
    QDateTime m_lastTick;
    // Daily runs this workstation claimed and has not queued yet, by message, with the tick that
    // claimed them.
    QMap<qint64, QDateTime> m_claimedRuns;
    // The day greetings were last queued, as known in memory: a Birthday.ini that cannot be written
    // never makes them go out again the same day.
    QDate m_greetedOn;
    QDate m_fileReadOn;
    QDateTime m_nextGreetingLook;
    std::optional<MessageStore::FolderCounts> m_counts;
};
