/*
 * Builds a hand-driven test bench: a database, settings and a SendDispatcher, plus devices whose
 * SmsSDK drivers talk through scripted ports to ModemSimulators. The default constructor uses a
 * private database in the rig's own test folder. The second constructor opens the shared folder's
 * database under a connection name of its own, so two rigs act as two workstations on one
 * database. addDevice ticks a driver towards connected before handing it to the dispatcher. queue,
 * tick and tickUntil then move messages along, and the query helpers read the results back.
 */
#include "DispatchRig.h"

#include "TestSql.h"
#include "core/store/Database.h"

#include <QUuid>

DispatchRig::DispatchRig()
{
    db = m_dir.openDatabase();
    settings = SystemSettings(m_dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
    dispatcher = std::make_unique<SendDispatcher>(db, &settings);
}

// A fresh UUID makes the connection name unique, so several rigs in one process never share a Qt
// connection.
DispatchRig::DispatchRig(const TestDataFolder &shared, const QString &station)
    : m_connection(QStringLiteral("rig-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QString error;
    db = Database::openConfigured(shared.folder(), &error, m_connection);
    // Only a warning: the rig is still built, and its queries then run on a database that is not
    // open.
    if (!db.isOpen())
        qWarning("cannot open the shared test database: %s", qPrintable(error));
    settings = SystemSettings(m_dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
    dispatcher = std::make_unique<SendDispatcher>(db, &settings);
    dispatcher->setStation(station);
}

// Tears down in order: the devices, then the dispatcher that was given their drivers, then the
// rig's own database handle, so that copy no longer holds the named connection when
// Database::close ends it; the default rig has no named connection.
DispatchRig::~DispatchRig()
{
    devices.clear();
    dispatcher.reset();
    db = QSqlDatabase();
    if (!m_connection.isEmpty())
        Database::close(m_connection);
}

DispatchRig::Device &DispatchRig::addDevice(int n, const QString &network, bool statusReports)
{
    // operator[] makes the entry for n or reuses it; std::map keeps element references valid
    // across later insertions, so the lambdas below may hold &d.
    Device &d = devices[n];
    auto port = std::make_unique<ScriptedSerialPort>();
    ScriptedSerialPort *p = port.get();
    d.sdk = std::make_unique<SmsSDK>(std::move(port));
    d.sim = std::make_unique<ModemSimulator>(0);
    ModemSimulator *sim = d.sim.get();
    // The bytes go round in a loop: the driver's writes reach the simulator, the simulator's
    // output comes back as port input, and each record it makes is appended to d.sent.
    QObject::connect(sim, &ModemSimulator::output, [p](const QByteArray &b) { p->pushInput(b); });
    QObject::connect(sim, &ModemSimulator::recorded, [&d](const QJsonObject &o) { d.sent.append(o); });
    p->setResponder([sim](const QByteArray &b) { sim->feed(b); });
    d.sdk->S_SmsC = QStringLiteral("+8613800100500");
    d.sdk->Send_NET = network;
    d.sdk->setStatusReports(statusReports);
    // Every status text is kept for the connect loop below; a Disconnected lamp also tells the
    // dispatcher that device n dropped.
    QObject::connect(d.sdk.get(), &SmsSDK::ComFettle, [this, n, &d](LinkState lamp, const QString &text) {
        d.fettles << text;
        if (lamp == LinkState::Disconnected)
            dispatcher->deviceDropped(n);
    });
    d.sdk->setEnabled(true);
    // At most 200 ticks, using the start-up tick while the driver is still starting; the device is
    // handed to the dispatcher whether or not it connected in time.
    for (int i = 0; i < 200 && !d.fettles.contains(SmsSDK::ConnectedText); ++i) {
        if (d.sdk->isStartingUp())
            d.sdk->tickStop();
        else
            d.sdk->tick();
    }
    dispatcher->addDevice(n, d.sdk.get());
    dispatcher->acceptWork();
    return d;
}

void DispatchRig::drop(int n)
{
    devices[n].sdk->CutJoint(SmsSDK::DisconnectedText);
}

qint64 DispatchRig::queue(const QStringList &numbers, int priority, const QString &text)
{
    MessageStore::NewMessage m;
    m.sort = MessageCodes::Queue;
    m.priority = priority;
    m.text = text;
    QList<MessageStore::Recipient> recipients;
    for (const QString &n : numbers)
        recipients.append({ {}, n, {} });
    // refreshQueueCount makes the dispatcher take in the newly queued rows.
    const qint64 id = MessageStore(db).insertMessage(m, recipients);
    dispatcher->refreshQueueCount();
    return id;
}

void DispatchRig::tick(int rounds)
{
    for (int r = 0; r < rounds; ++r)
        for (auto &[n, d] : devices)
            if (d.sdk->Enabled())
                d.sdk->tick();
}

bool DispatchRig::tickUntil(const std::function<bool()> &condition, int maxRounds)
{
    // Looks after every single tick, so short-lived states (a parked device) are seen too.
    for (int r = 0; r < maxRounds; ++r) {
        for (auto &[n, d] : devices) {
            if (condition())
                return true;
            if (d.sdk->Enabled())
                d.sdk->tick();
        }
    }
    // With no devices the inner loop never checks, so only this last check decides.
    return condition();
}

QVariant DispatchRig::scalar(const QString &sql, const QVariantList &values)
{
    return TestSql::scalar(db, sql, values);
}

int DispatchRig::stateCount(qint64 messageId, int state)
{
    return scalar(
        QStringLiteral("select count(*) from NUM_INFO where NO_Relation=? and SMS_State=?"), { messageId, state })
        .toInt();
}

QStringList DispatchRig::sentNumbers() const
{
    QStringList out;
    // Ordered by device number, then by the order each simulator recorded; only records whose
    // result is "ok" count.
    for (const auto &[n, d] : devices)
        for (const QJsonObject &o : d.sent)
            if (o.value(QStringLiteral("result")).toString() == QLatin1String("ok"))
                out << o.value(QStringLiteral("to")).toString();
    return out;
}

QString DispatchRig::databasePath() const
{
    return m_dir.filePath(Database::FileName);
}

QStringList DispatchRig::numbers(const QString &prefix, int count)
{
    QStringList out;
    // For example, numbers("139", 2) gives 13900000000 and 13900000001.
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1%2").arg(prefix).arg(i, 8, 10, QLatin1Char('0'));
    return out;
}
