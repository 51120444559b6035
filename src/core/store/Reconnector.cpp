/*
 * Watches one named database connection and reopens it after it is lost, with waits that grow
 * between attempts. A loss is noted by noteLost() or found by check(). tick() then either sees
 * that another owner already reopened the connection, or starts a worker thread that opens a
 * throw-away clone. probeFinished() runs back on the owner's thread: if the clone opened, it
 * reopens the real connection with reopen(); if not, it schedules the next attempt. The
 * connection's generation counter, which reopen() advances, is the state shared between owners of
 * the same connection name.
 */
#include "Reconnector.h"

#include "ConnectionGeneration.h"
#include "PreparedStatement.h"
#include "SqlDialect.h"
#include "StoreFailure.h"
#include "core/base/Clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

// Options of a PostgreSQL connection that bound how long a statement waits on a network that went
// silent: the kernel asks the server after 10 s of quiet and gives up 15 s after data went unanswered.
const QString KeepAliveOptions
    = QStringLiteral("keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=2;tcp_user_timeout=15000");

quint64 generationOf(const QSqlDatabase &db)
{
    // The counter belongs to the connection's name, so every owner of that name reads the same
    // value; any change since the loss was noted means the connection was reopened meanwhile.
    return ConnectionGeneration::of(db.connectionName())->load(std::memory_order_acquire);
}

} // namespace

Reconnector::Reconnector(QSqlDatabase db, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
{
}

Reconnector::~Reconnector()
{
    if (m_probe)
        m_probe->wait();
}

void Reconnector::noteLost()
{
    // Repeated reports of one loss keep the first schedule and the first generation baseline.
    if (m_lost)
        return;
    m_lost = true;
    m_step = 0;
    m_lostInGeneration = generationOf(m_db);
    m_nextAttemptMs = Clock::now().toMSecsSinceEpoch() + 1000;
}

bool Reconnector::check()
{
    // Once a loss is noted the connection is not polled again until recovered() clears the flag.
    if (!m_lost && StoreFailure::pollConnection(m_db))
        noteLost();
    return m_lost;
}

void Reconnector::tick()
{
    // Nothing happens when no loss is noted, a probe is still running, or the next attempt is not
    // yet due.
    if (!m_lost || m_probe || Clock::now().toMSecsSinceEpoch() < m_nextAttemptMs)
        return;
    // Another owner of the same connection may have reopened it meanwhile.
    if (generationOf(m_db) != m_lostInGeneration && !StoreFailure::connectionLost(m_db)) {
        recovered();
        return;
    }
    const QString source = m_db.connectionName();
    // The worker thread writes this flag, so it is atomic and cleared before the thread starts.
    m_answered = false;
    m_probe.reset(QThread::create([this, source] {
        // A fresh name for each probe keeps probes of several connections apart in Qt's connection
        // registry.
        const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase probe = QSqlDatabase::cloneDatabase(source, name);
            m_answered = probe.open();
            probe.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    // The receiver lives on the owner's thread, so probeFinished() is queued there rather than run
    // on the worker.
    connect(m_probe.get(), &QThread::finished, this, &Reconnector::probeFinished);
    m_probe->start();
}

void Reconnector::watch()
{
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (check())
            tick();
    });
    m_watch.start();
}

void Reconnector::probeFinished()
{
    m_probe.reset();
    if (!m_lost)
        return;
    // The shared connection is only reopened, on the owner's thread, after the clone showed that
    // the server answers.
    if (m_answered && reopen(m_db)) {
        recovered();
        return;
    }
    scheduleNext();
}

void Reconnector::scheduleNext()
{
    // The step stops at 5, so the waits after failed attempts are 2, 4, 8, 16, then 30 s (32
    // capped) for every attempt after that.
    m_step = qMin(m_step + 1, 5);
    const int seconds = qMin(1 << m_step, MaxWaitSeconds);
    m_nextAttemptMs = Clock::now().toMSecsSinceEpoch() + seconds * 1000;
}

void Reconnector::recovered()
{
    m_lost = false;
    m_step = 0;
    emit reconnected();
}

bool Reconnector::reopen(QSqlDatabase db, QString *error)
{
    const SqlEngine engine = SqlDialect::engineOf(db);
    // The check for tcp_user_timeout keeps repeated reopens from appending the options again; for
    // example "connect_timeout=5" becomes "connect_timeout=5;keepalives=1;…".
    if (engine == SqlEngine::Postgres && !db.connectOptions().contains(QLatin1String("tcp_user_timeout"))) {
        const QString options = db.connectOptions();
        db.setConnectOptions(options.isEmpty() ? KeepAliveOptions : options + QLatin1Char(';') + KeepAliveOptions);
    }
    // What was compiled on the old connection goes with it, and is compiled again on first use.
    PreparedStatement::releaseAll(db.connectionName());
    // The generation is advanced before the reopen, so other owners' tick() sees that the
    // connection was reopened.
    ConnectionGeneration::advance(db.connectionName());
    db.close();
    if (!db.open()) {
        if (error)
            *error = db.lastError().text().trimmed();
        return false;
    }
    QSqlQuery q(db);
    for (const QString &statement : SqlDialect::connectionSetup(engine)) {
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().text();
            // A connection whose setup statements failed is closed instead of being left open
            // without its settings.
            db.close();
            return false;
        }
    }
    return true;
}
