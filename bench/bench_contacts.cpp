// Figures for the address book on a large table: pinyin initials for an import's worth of names,
// the birthday query the scheduler may run every second, the main contact tree's reads, sending
// to whole directories and moving contacts.
#include "BenchData.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/cHztoSM.h"
#include "core/store/Database.h"
#include "core/store/SqlTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Every number lookup below draws an index under this count, so each number it looks up was
// inserted.
constexpr int Contacts = 100000;
constexpr int Directories = 200;

void report(const QString &what, qint64 ms)
{
    // Pads the label to 70 columns and the millisecond count to 6.
    std::printf("%-70s %6lld ms\n", qPrintable(what), static_cast<long long>(ms));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QRandomGenerator random(42);
    QElapsedTimer timer;

    cHztoSM pinyin;
    // Started before LoadLibFile, so loading the table is the first figure.
    timer.start();
    if (!pinyin.LoadLibFile(BenchData::dataFile(cHztoSM::FileName))) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(BenchData::dataFile(cHztoSM::FileName)));
        return 1;
    }
    report(QStringLiteral("load SMb.dll"), timer.elapsed());

    // The names are made before the timer restarts, so the initials figure counts only HZtoSMEx
    // and not the random generation.
    QStringList names;
    for (int i = 0; i < Contacts; ++i)
        names << BenchData::randomName(random);
    timer.restart();
    qsizetype characters = 0;
    for (const QString &name : std::as_const(names))
        characters += pinyin.HZtoSMEx(name).size();
    report(QStringLiteral("initials of %1 names (%2 characters)").arg(Contacts).arg(characters), timer.elapsed());

    QTemporaryDir dir;
    {
        QString error;
        QSqlDatabase db
            = Database::open(QDir(dir.path()).filePath(Database::FileName), &error, QStringLiteral("bench"));
        if (!db.isOpen()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        ContactTables tables(db);
        timer.restart();
        // Spans the directory inserts and every contact insert, and is committed only after the
        // last contact.
        SqlTransaction tx(db);
        QList<qint64> dirs { ContactTables::RootId };
        for (int i = 0; i < Directories; ++i)
            dirs << tables.addDirectory(dirs.at(random.bounded(dirs.size())), QStringLiteral("目录%1").arg(i), 1);
        for (int i = 0; i < Contacts; ++i) {
            QVariantMap fields { { QStringLiteral("Link_men"), names.at(i) },
                { QStringLiteral("Link_View"), names.at(i) },
                { QStringLiteral("UNIT_Relative"), dirs.at(random.bounded(dirs.size())) },
                { QStringLiteral("Personally"), random.bounded(10) == 0 ? 2 : 0 },
                { QStringLiteral("Link_Tel"), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')) },
                { QStringLiteral("Birthday"), QDate(1950, 1, 1).addDays(random.bounded(20000)) } };
            ContactTables::fillInitials(fields, pinyin);
            tables.addContact(fields);
        }
        tx.commit();
        report(QStringLiteral("insert %1 contacts with initials, one transaction").arg(Contacts), timer.elapsed());

        timer.restart();
        const int found = tables.birthdaysOn(QDate(2024, 5, 3)).size();
        report(QStringLiteral("birthdays due on one day (%1 found)").arg(found), timer.elapsed());

        timer.restart();
        const int treeDirs = tables.directoryTree().size();
        // Both tree reads fall inside one figure; the sizes are only there for the report.
        const int visible = tables.visibleContacts(1).size();
        report(QStringLiteral("main contact tree reads (%1 directories, %2 contacts)").arg(treeDirs).arg(visible),
            timer.elapsed());

        timer.restart();
        // The lookup results are discarded; only the time of the 1000 calls counts.
        for (int i = 0; i < 1000; ++i)
            tables.nameOfNumber(QStringLiteral("139%1").arg(random.bounded(Contacts), 8, 10, QLatin1Char('0')));
        report(QStringLiteral("1000 number lookups"), timer.elapsed());

        // Sending to a directory gathers its whole subtree; the top-level directories together
        // hold every contact, so this walks the whole table one directory at a time.
        timer.restart();
        qsizetype recipients = 0;
        // The directory tree is read again inside the timing, so its cost is part of this figure.
        for (const ContactTables::Directory &d : tables.directoryTree()) {
            if (d.parentId == ContactTables::RootId)
                recipients += tables.directoryRecipients(d.id, 1).size();
        }
        report(QStringLiteral("recipients of every top-level directory (%1 numbers)").arg(recipients), timer.elapsed());

        QList<qint64> ids;
        // mid(0, 10000) takes the first 10,000 visible contacts, or all of them if there are
        // fewer.
        for (const ContactTables::ContactNode &c : tables.visibleContacts(1).mid(0, 10000))
            ids << c.id;
        timer.restart();
        // The figure reports the size of what moveContacts returned, not how many IDs were asked
        // for.
        const qsizetype moved = tables.moveContacts(ids, ContactTables::RootId, 1).size();
        report(QStringLiteral("move %1 contacts to the root, one transaction").arg(moved), timer.elapsed());
    }
    Database::close(QStringLiteral("bench"));
    return 0;
}
