/*
 * Reads the contact tree on a worker QThread with its own connection and hands the rows back in
 * the loader's thread. load() starts a worker through start() or, while one runs, marks its rows
 * to be dropped and keeps only the newest request. finished() deletes the worker and then either
 * starts that request or emits loaded(). The worker writes only to the shared Rows it captured.
 */
#include "ContactTreeLoader.h"

#include "core/store/Database.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>

ContactTreeLoader::ContactTreeLoader(QObject *parent)
    : QObject(parent)
{
}

ContactTreeLoader::~ContactTreeLoader()
{
    // The queued finished() never runs once the loader is gone, so the worker is joined and
    // deleted here.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

ContactTreeLoader::Rows ContactTreeLoader::read(QSqlDatabase db, qint64 operatorId)
{
    const ContactTables tables(db);
    Rows rows;
    rows.directories = tables.directoryTree();
    rows.contacts = tables.visibleContacts(operatorId);
    return rows;
}

qint64 ContactTreeLoader::bookSize(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Linker_Info")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void ContactTreeLoader::load(const AppFolder &folder, qint64 operatorId)
{
    if (m_thread) {
        // The running read may have missed what changed since it began: its rows are dropped and
        // the newest read starts as soon as it ends (one thread at a time, however many asks).
        m_dropResult = true;
        m_next = Ask { folder, operatorId };
        return;
    }
    start({ folder, operatorId });
}

void ContactTreeLoader::cancel()
{
    if (m_thread)
        m_dropResult = true;
    m_next.reset();
}

void ContactTreeLoader::start(const Ask &ask)
{
    // Each read's connection gets a name that no other read in the process has used.
    static std::atomic_int serial { 0 };
    const QString connection = QStringLiteral("contact-tree-%1").arg(++serial);
    auto result = std::make_shared<Rows>();
    m_result = result;
    m_dropResult = false;
    m_thread = QThread::create([folder = ask.folder, connection, operatorId = ask.operatorId, result] {
        {
            QString error;
            QSqlDatabase db = Database::openConfigured(folder, &error, connection);
            if (db.isOpen())
                *result = read(db, operatorId);
            else
                result->error = error.isEmpty() ? QStringLiteral("cannot open the database") : error;
        }
        Database::close(connection);
    });
    // Emitted in the worker thread; handled here, in this object's thread.
    connect(m_thread, &QThread::finished, this, &ContactTreeLoader::finished, Qt::QueuedConnection);
    m_thread->start();
}

void ContactTreeLoader::finished()
{
    // finished is emitted just before the thread ends, so it is joined before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // The rows are taken out before start() replaces m_result with a fresh one.
    const std::shared_ptr<Rows> result = std::move(m_result);
    if (m_next) {
        const Ask next = *m_next;
        m_next.reset();
        start(next);
        return;
    }
    if (!m_dropResult)
        emit loaded(*result);
}
