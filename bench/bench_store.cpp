// Saving one message with 100,000 recipients into a real database file, then recounting the queue
// that holds it (the start-up repair). Prints the figures.
#include "core/base/Clock.h"
#include "core/store/Database.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

// Kept apart from main so that db and the store are gone before main closes the database
// connection.
static int run(int argc, char *argv[])
{
    const int recipients = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    QString error;
    QSqlDatabase db = Database::open(dir.filePath(Database::FileName), &error);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    MessageStore store(db);

    QList<MessageStore::Recipient> list;
    list.reserve(recipients);
    static const char *const prefixes[] = { "130", "133", "135", "139", "106", "020" };
    // Each recipient is a name, a number and an empty third field: i = 13 gives "客户13" and
    // "13500000013".
    for (int i = 0; i < recipients; ++i)
        list.append({ QStringLiteral("客户%1").arg(i),
            QStringLiteral("%1%2").arg(QLatin1String(prefixes[i % 6])).arg(i, 8, 10, QLatin1Char('0')), QString() });

    MessageStore::NewMessage m;
    m.sort = MessageCodes::Queue;
    m.text = QStringLiteral("尊敬的#N#，您好！本店新品上市，欢迎光临。");
    QElapsedTimer t;
    t.start();
    const qint64 id = store.insertMessage(m, list);
    const double saveMs = t.nsecsElapsed() / 1e6;
    // A negative id is how insertMessage reports a failed save.
    if (id < 0) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(store.lastError()));
        return 1;
    }

    // Leave the queue as a crash would: some sent, some failed, counters wrong.
    QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=2 where ID % 3 = 0"));
    // The updates run in order and a later one overwrites an earlier one: ID 21 ends at state 3,
    // and ID 33 and ID 231 end at 88.
    QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=3 where ID % 7 = 0"));
    QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=88 where ID % 11 = 0"));

    t.restart();
    // Each repair step is timed on its own, in the order start-up repair would run them.
    store.resetInFlight();
    const double resetMs = t.nsecsElapsed() / 1e6;
    t.restart();
    store.RecountQueue();
    const double recountMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const MessageStore::FolderCounts counts = store.folderCounts();
    const double countMs = t.nsecsElapsed() / 1e6;

    // The same recipients without names, every one of them in an address book of as many
    // contacts: the names are looked up as the message is saved.
    {
        QSqlQuery add(db);
        add.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Link_Tel)"
                                   " VALUES (0, 0, ?, ?)"));
        // One transaction around every insert, with the prepared statement and its positional
        // values reused for each contact.
        db.transaction();
        for (MessageStore::Recipient &r : list) {
            add.addBindValue(r.name);
            add.addBindValue(r.number);
            add.exec();
            // The name is cleared only after it is stored, so the second save must take every name
            // from the address book.
            r.name.clear();
        }
        db.commit();
    }
    t.restart();
    // The same message m is saved a second time and gets a new id, so the queue now holds both
    // copies.
    const qint64 named = store.insertMessage(m, list);
    const double namedMs = t.nsecsElapsed() / 1e6;
    if (named < 0) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(store.lastError()));
        return 1;
    }

    std::printf("save message with %d recipients: %.1f ms (target < 1000 ms)\n", recipients, saveMs);
    std::printf("the same without names, found in %d contacts: %.1f ms\n", recipients, namedMs);
    std::printf("recount queue: %.1f ms (target < 100 ms)\n", recountMs);
    std::printf("numbers with a device back to waiting: %.1f ms\n", resetMs);
    std::printf("folder counts: %.2f ms (queue %lld)\n", countMs, counts.queue);
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rc = run(argc, argv);
    // Closes the default connection only after run's handles have gone out of scope.
    Database::close();
    return rc;
}
