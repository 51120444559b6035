// Figures for the address book window's list on 100,000 contacts: listing every contact (the IDs
// and the first page the view shows), searching by initials and by part of a number as the
// search-as-you-type does, and a header sort.
#include "BenchData.h"
#include "core/contacts/ContactListModel.h"
#include "core/contacts/ContactQuery.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/cHztoSM.h"
#include "core/store/Database.h"
#include "core/store/SqlTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Size of the generated table that every figure is measured against; each contact's Link_Tel is
// 139 followed by its index in eight digits, so the numbers stay unique while this is below
// 100,000,000.
constexpr int Contacts = 100000;
// Each new directory is hung under a randomly picked earlier one or the root, so the tree's shape
// depends only on the seed.
constexpr int Directories = 200;
// listAndShow reads at most this many rows times ColumnCount cells, and the sort step reads this
// many name cells.
constexpr int VisibleRows = 40; // what a list window shows at once

void report(const QString &what, double ms)
{
    std::printf("%-72s %8.1f ms\n", qPrintable(what), ms);
}

// Lists the query's contacts and reads the first screen of rows, as opening the list does.
double listAndShow(ContactListModel &model, const ContactQuery &query)
{
    // The timer covers both the load and the reads, so work the model puts off until data() is
    // asked for is still counted.
    QElapsedTimer timer;
    timer.start();
    model.load(query);
    // qMin keeps the reads inside a short result: a search that finds 3 contacts reads only 3
    // rows.
    for (int r = 0; r < qMin(VisibleRows, model.rowCount()); ++r) {
        for (int c = 0; c < ContactListModel::ColumnCount; ++c)
            model.data(model.index(r, c));
    }
    // Nanoseconds over 1e6 keep the fraction of a millisecond: 1,234,567 ns gives 1.234567 ms.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fixed seed gives the same names, tree and numbers on every run, so figures from different
    // runs can be compared.
    QRandomGenerator random(42);
    cHztoSM pinyin;
    // The initials searches depend on fillInitials, which needs this table, so the run stops
    // before any database is made without it.
    if (!pinyin.LoadLibFile(BenchData::dataFile(cHztoSM::FileName))) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(BenchData::dataFile(cHztoSM::FileName)));
        return 1;
    }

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
        QElapsedTimer timer;
        timer.start();
        {
            // Every directory and contact insert runs inside this one transaction, committed only
            // after the last contact.
            SqlTransaction tx(db);
            // Starting the list with the root means the first directory always goes under the
            // root: at i = 0 the list has one entry, so bounded(1) gives 0.
            QList<qint64> dirs { ContactTables::RootId };
            for (int i = 0; i < Directories; ++i)
                dirs << tables.addDirectory(dirs.at(random.bounded(dirs.size())), QStringLiteral("目录%1").arg(i), 1);
            for (int i = 0; i < Contacts; ++i) {
                const QString name = BenchData::randomName(random);
                QVariantMap fields { { QStringLiteral("Link_men"), name }, { QStringLiteral("Link_View"), name },
                    { QStringLiteral("UNIT_Relative"), dirs.at(random.bounded(dirs.size())) },
                    { QStringLiteral("Personally"), random.bounded(10) == 0 ? 2 : 0 },
                    { QStringLiteral("Link_Tel"), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')) },
                    { QStringLiteral("Link_Tel1"),
                        QStringLiteral("010-6%1").arg(random.bounded(10000000), 7, 10, QLatin1Char('0')) },
                    { QStringLiteral("Yehu_Unit"), QStringLiteral("第%1公司").arg(random.bounded(500)) },
                    { QStringLiteral("Email1"), QStringLiteral("user%1@example.com").arg(i) } };
                // Initials are filled before the insert so that the "zs" and "z" searches have
                // data to match.
                ContactTables::fillInitials(fields, pinyin);
                tables.addContact(fields);
            }
            tx.commit();
        }
        report(QStringLiteral("setup: %1 contacts in %2 directories").arg(Contacts).arg(Directories), timer.elapsed());

        ContactListModel model(db);
        // Set before the first load; it is the same 1 that the directories were created with.
        model.setOperator(1);
        double ms = listAndShow(model, ContactQuery::everything());
        // rowCount is read after the timing, so counting the rows is not part of the figure.
        report(QStringLiteral("open: every contact listed (%1 rows), first screen read").arg(model.rowCount()), ms);

        ms = listAndShow(model, ContactQuery::inDirectory(ContactTables::RootId));
        report(QStringLiteral("one directory (%1 rows)").arg(model.rowCount()), ms);

        using F = ContactQuery::Field;
        using M = ContactQuery::Match;
        // The queries are all built before any timing, so only loading and reading are measured.
        const struct
        {
            QString label;
            ContactQuery query;
        } searches[] = {
            { QStringLiteral("initials zs, begins"),
                ContactQuery::search(F::Name, M::Begins, QStringLiteral("zs"), true) },
            { QStringLiteral("initials z, begins (letter bar)"),
                ContactQuery::search(F::Name, M::Begins, QStringLiteral("z"), true) },
            { QStringLiteral("name 张, contains"),
                ContactQuery::search(F::Name, M::Contains, QStringLiteral("张"), false) },
            { QStringLiteral("number part 4567, contains"),
                ContactQuery::search(F::Numbers, M::Contains, QStringLiteral("4567"), false) },
            { QStringLiteral("number part 1390001, begins"),
                ContactQuery::search(F::Numbers, M::Begins, QStringLiteral("1390001"), false) },
            { QStringLiteral("e-mail user9999@, begins"),
                ContactQuery::search(F::Email, M::Begins, QStringLiteral("user9999@"), false) },
        };
        // Each search reloads the same model, replacing the previous result before its rows are
        // counted.
        for (const auto &s : searches) {
            ms = listAndShow(model, s.query);
            report(QStringLiteral("search %1 (%2 rows)").arg(s.label).arg(model.rowCount()), ms);
        }

        // The untimed load first restores every contact, so the figure below covers only the sort
        // and the reads.
        model.load(ContactQuery::everything());
        timer.restart();
        model.sort(ContactListModel::NameColumn, Qt::DescendingOrder);
        for (int r = 0; r < VisibleRows; ++r)
            model.data(model.index(r, ContactListModel::NameColumn));
        report(QStringLiteral("sort every contact by name, first screen read"), timer.elapsed());
    }
    // Called after the inner block has closed, once the database handle and the model are gone.
    Database::close(QStringLiteral("bench"));
    return 0;
}
