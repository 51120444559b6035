/*
 * Runs the engine's host in a QThread of its own. The constructor moves the host into that thread,
 * and launch() starts the thread and queues open(). Each command posts a lambda that runs on the
 * engine in that thread, in the order the commands were posted. Results come back as queued calls
 * into this object's thread. The destructor queues close() and the thread's quit(), then waits for
 * the thread to end.
 */
#include "EngineThread.h"

#include "EngineHost.h"
#include "SendingEngine.h"

EngineThread::EngineThread(Setup setup, QObject *parent)
    : QObject(parent)
    , m_host(std::make_unique<EngineHost>(*this, std::move(setup)))
{
    m_thread.setObjectName(QStringLiteral("engine"));
    // The host was made without a parent, which moveToThread requires; from here on its queued
    // calls run in the engine thread once that thread starts.
    m_host->moveToThread(&m_thread);
}

EngineThread::~EngineThread()
{
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_host.get(),
            [host = m_host.get()] {
                host->close();
                // quit() comes after close(), so the connection is closed in the engine thread
                // before the thread ends and wait() returns.
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        // The program ends here: the engine has stopped, only its objects and connection go.
        m_thread.wait();
    }
}

void EngineThread::launch()
{
    // A second launch while the thread runs does nothing, so open() is queued at most once per
    // run.
    if (m_thread.isRunning())
        return;
    m_thread.start();
    QMetaObject::invokeMethod(
        m_host.get(), [host = m_host.get()] { host->open(); }, Qt::QueuedConnection);
}

void EngineThread::post(std::function<void(SendingEngine &)> work)
{
    QMetaObject::invokeMethod(
        m_host.get(),
        [host = m_host.get(), work = std::move(work)] {
            // Work that runs before open() has built the engine, or after open() failed, finds no
            // engine and is skipped.
            if (SendingEngine *engine = host->engine())
                work(*engine);
        },
        Qt::QueuedConnection);
}

void EngineThread::setStarted(bool started)
{
    // Only an actual change emits startedChanged.
    if (m_started == started)
        return;
    m_started = started;
    emit startedChanged(started);
}

void EngineThread::start()
{
    post([this](SendingEngine &engine) {
        engine.start();
        // The flag is set in this object's thread and only after engine.start() has returned.
        QMetaObject::invokeMethod(
            this, [this] { setStarted(true); }, Qt::QueuedConnection);
    });
}

void EngineThread::stop()
{
    post([this](SendingEngine &engine) {
        engine.stop();
        QMetaObject::invokeMethod(
            this, [this] { setStarted(false); }, Qt::QueuedConnection);
    });
}

void EngineThread::beginShutdown()
{
    post([](SendingEngine &engine) { engine.beginShutdown(); });
}

void EngineThread::setOperator(qint64 userId, const QString &userName, const ListFilter &filter)
{
    post([=](SendingEngine &engine) { engine.setOperator(userId, userName, filter); });
}

void EngineThread::requestStop(qint64 messageId)
{
    post([messageId](SendingEngine &engine) { engine.devices().dispatcher().requestStop(messageId); });
}

void EngineThread::Joint_Sub(bool open, int n)
{
    post([=](SendingEngine &engine) { engine.devices().Joint_Sub(open, n); });
}

void EngineThread::connectAll()
{
    post([](SendingEngine &engine) { engine.devices().connectAll(); });
}

void EngineThread::cutAll()
{
    post([](SendingEngine &engine) { engine.devices().cutAll(); });
}

void EngineThread::addDevice(const DeviceEntry &entry, bool connectNow)
{
    post([=](SendingEngine &engine) { engine.devices().addDevice(entry, connectNow); });
}

void EngineThread::updateDevice(int n, const DeviceEntry &entry, bool connectNow)
{
    post([=](SendingEngine &engine) { engine.devices().updateDevice(n, entry, connectNow); });
}

void EngineThread::removeDevice(int n)
{
    post([n](SendingEngine &engine) { engine.devices().removeDevice(n); });
}

void EngineThread::SAVE_JointEquipment()
{
    post([this](SendingEngine &engine) {
        QString error;
        // The error text is filled in the engine thread and copied into the queued signal for this
        // thread.
        if (!engine.devices().SAVE_JointEquipment(&error))
            QMetaObject::invokeMethod(
                this, [this, error] { emit deviceListNotSaved(error); }, Qt::QueuedConnection);
    });
}

void EngineThread::setTrace(int n, const QString &file)
{
    post([this, n, file](SendingEngine &engine) {
        engine.devices().setTrace(n, file);
        // The registry does not announce a trace change, so the row is sent to the mirror here,
        // still in the engine thread.
        m_host->sendRow(n);
    });
}
