#include "Scheduler.h"

#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/contacts/ContactTables.h"
#include "core/memo/MemoLead.h"
#include "core/memo/MemoRules.h"
#include "core/memo/MemoTable.h"
#include "core/store/DbTime.h"
#include "core/store/SqlTransaction.h"

namespace {

constexpr qint64 SecondsPerDay = 24 * 60 * 60;
// A clock put back by more than this was corrected, and the scheduler starts over from the new
// time; a smaller step back waits until the time passed before (nothing goes out twice).
constexpr qint64 ClockCorrectionSeconds = 60 * 60;

QDate parseDay(const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &format : { QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d") }) {
        const QDate day = QDate::fromString(t, format);
        if (day.isValid())
            return day;
    }
    return DbTime::fromText(t).date();
}

} // namespace

Scheduler::Scheduler(QSqlDatabase db, const SystemSettings *settings, QString birthdayFile, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_settings(settings)
    , m_birthdayFile(std::move(birthdayFile))
{
}

void Scheduler::setOperator(qint64 userId, const QString &userName, const ListFilter &filter)
{
    m_author = { userId, userName };
    if (filter.userId() != m_filter.userId())
        m_counts.reset(); // other folders: the next counts are news
    m_filter = filter;
}

void Scheduler::tick(const QDateTime &now)
{
    if (!now.isValid())
        return;
    // Every step runs whatever the one before did.
    queueTimed(now);
    queueMemoNotices(now);
    queueGreetings(now);
    refreshCounts();
}

void Scheduler::queueTimed(const QDateTime &now)
{
    // Due from their time on: what a failing tick leaves is queued by the next.
    MessageStore(m_db).queueDueOnce(now);
    claimDailyRuns(now);
    queueClaimedRuns(now);
}

void Scheduler::claimDailyRuns(const QDateTime &now)
{
    // The first tick looks back one second only: a daily time that passed before the program
    // started (or before the message was saved) waits for tomorrow. Kept at once, so that a
    // first tick that cannot write holds the window there too.
    if (!m_lastTick.isValid())
        m_lastTick = now.addSecs(-1);
    QDateTime after = m_lastTick;
    if (now <= after) {
        if (after.secsTo(now) < -ClockCorrectionSeconds)
            m_lastTick = now;
        return;
    }
    // Workstations sharing the database share the moment up to which daily runs were claimed:
    // whoever moves it on owns the runs that fell due in between, the others see it moved and skip
    // that span. A stored moment far ahead is a clock that was put back, as above.
    ScheduleStore store(m_db);
    SqlTransaction tx(m_db);
    if (!tx.isOpen())
        return;
    const std::optional<QString> stored = store.sharedLastTick();
    if (!stored)
        return;
    const QDateTime storedTime = DbTime::fromText(*stored);
    if (storedTime.isValid() && storedTime > after && now.secsTo(storedTime) <= ClockCorrectionSeconds)
        after = storedTime;
    if (now <= after) {
        m_lastTick = now; // another workstation claimed past this moment
        return;
    }
    // Refused or moved by another workstation meanwhile: the window stays, and the next tick
    // reads the mark again.
    if (!store.advanceSharedTick(*stored, now))
        return;
    if (after.secsTo(now) > SecondsPerDay)
        after = now.addSecs(-SecondsPerDay);
    const std::optional<QList<qint64>> due = store.dailyDue(after, now);
    if (!due || !tx.commit())
        return;
    m_lastTick = now;
    for (qint64 id : *due)
        m_claimedRuns.insert(id, now);
}

void Scheduler::queueClaimedRuns(const QDateTime &now)
{
    ScheduleStore store(m_db);
    QList<qint64> queued;
    for (auto it = m_claimedRuns.begin(); it != m_claimedRuns.end();) {
        const qint64 age = it.value().secsTo(now);
        if (age >= SecondsPerDay || age < -ClockCorrectionSeconds) {
            it = m_claimedRuns.erase(it);
            continue;
        }
        const ScheduleStore::DailyRun run = store.queueDailyRun(it.key());
        if (run == ScheduleStore::DailyRun::Failed) {
            ++it;
            continue;
        }
        if (run == ScheduleStore::DailyRun::Queued)
            queued.append(it.key());
        it = m_claimedRuns.erase(it);
    }
    for (qint64 id : queued)
        emit messageQueued(id);
}

void Scheduler::queueMemoNotices(const QDateTime &now)
{
    ScheduleStore store(m_db);
    for (const ScheduleStore::MemoNotice &memo : store.openMemoNotices()) {
        // A start time that cannot be read is never due, rather than due at once.
        const QDateTime due = MemoLead::dueAt(memo.startTime, memo.leadCode);
        if (!due.isValid() || due > now)
            continue;
        // A text built from the start goes out with the start as it is now.
        ScheduleStore::MemoNotice notice = memo;
        if (const std::optional<Memo> full = MemoTable(m_db).find(memo.id))
            notice.text = MemoRules::currentNoticeText(*full);
        const qint64 id = store.queueMemoNotice(notice, m_author);
        if (id > 0)
            emit messageQueued(id);
    }
}

QList<QDate> Scheduler::birthdaysGreetedOn(const QDate &today, int advanceDays)
{
    const QDate day = today.addDays(qBound(0, advanceDays, MaxAdvanceDays));
    QList<QDate> days { day };
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        days.append(QDate(2000, 2, 29)); // only month and day are compared
    return days;
}

QDate Scheduler::lastGreetingDay()
{
    return parseDay(IniFile::ReadIniValue(SystemSettings::Section, BirthdayKey, m_birthdayFile));
}

void Scheduler::queueGreetings(const QDateTime &now)
{
    const QDate today = now.date();
    if (!m_settings || !m_settings->AUTO_Birthday_BLESS || m_greetedOn == today)
        return;
    // A clock put back by more than the pause does not hold the next look back with it.
    if (m_nextGreetingLook.isValid() && now < m_nextGreetingLook
        && now.secsTo(m_nextGreetingLook) <= GreetingLookSeconds)
        return;
    // The file changes only here, so it is read once a day.
    if (m_fileReadOn != today) {
        m_fileReadOn = today;
        if (lastGreetingDay() == today) {
            m_greetedOn = today;
            return;
        }
    }
    const QString text = m_settings->AUTO_Birthday_BLESS_INFO;
    if (text.trimmed().isEmpty())
        return;

    const int advance = m_settings->readText(AdvanceKey).toInt();
    const ContactTables contacts(m_db);
    QList<MessageStore::Recipient> recipients;
    for (const QDate &day : birthdaysGreetedOn(today, advance)) {
        for (const ContactTables::BirthdayContact &c : contacts.birthdaysOn(day)) {
            if (!c.number.trimmed().isEmpty())
                recipients.append({ c.name.trimmed(), c.number.trimmed(), QString(), MessageCodes::Waiting });
        }
    }
    // Nobody today (yet): asked again a little later, as contacts may be added meanwhile.
    if (recipients.isEmpty()) {
        m_nextGreetingLook = now.addSecs(GreetingLookSeconds);
        return;
    }
    // The day's mark and the greeting together: another workstation that greeted first leaves
    // the mark set, and this one greets nobody.
    ScheduleStore store(m_db);
    SqlTransaction tx(m_db);
    const std::optional<bool> marked = store.markGreeted(today);
    if (!marked)
        return;
    if (!*marked) {
        m_greetedOn = today;
        return;
    }
    const qint64 id = store.queueGreeting(text, recipients, m_author);
    if (id < 0 || !tx.commit())
        return;
    m_greetedOn = today;
    QString error;
    if (!IniFile::WriteIniValue(
            SystemSettings::Section, BirthdayKey, today.toString(QStringLiteral("yyyy-MM-dd")), m_birthdayFile, &error))
        emit statusText(QStringLiteral("无法写入%1：%2").arg(BirthdayFileName, error));
    emit messageQueued(id);
}

void Scheduler::refreshCounts()
{
    const MessageStore::FolderCounts counts = MessageStore(m_db).folderCounts(m_filter);
    const bool pendingChanged = !m_counts || m_counts->pending != counts.pending;
    const bool queueChanged = !m_counts || m_counts->queue != counts.queue;
    const bool inboxChanged = !m_counts || m_counts->unreadInbox != counts.unreadInbox;
    m_counts = counts;
    if (pendingChanged || queueChanged || inboxChanged)
        emit countsChanged(counts, pendingChanged, queueChanged);
}
