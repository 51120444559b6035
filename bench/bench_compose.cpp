// The editor's bulk work: 100,000 recipients written to a workbook, read back, saved with
// "立即发送" (one transaction), loaded again and saved after a change. Prints the time of each.
#include "core/compose/EditorDraft.h"
#include "core/compose/RecipientFiles.h"
#include "core/store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The first argument sets how many recipients are generated; a non-numeric one makes toInt
    // return 0, which gives an empty list.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    QString error;
    QSqlDatabase db = Database::open(dir.filePath(Database::FileName), &error);
    if (!db.isOpen()) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    QList<RecipientList::Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        RecipientList::Row r;
        r.name = QStringLiteral("客户%1").arg(i);
        // The sum is taken in 64 bits because 13,900,000,000 does not fit in an int; at i = 5 it
        // gives 13900000005.
        r.number = QString::number(13900000000LL + i);
        rows.append(r);
    }
    const QString file = dir.filePath(QStringLiteral("list.xlsx"));
    // Prints the time and then restarts the timer, so each figure covers only the step since the
    // previous report.
    auto report = [&](const char *what, QElapsedTimer &t) {
        std::printf("%-40s %8lld ms\n", what, static_cast<long long>(t.elapsed()));
        t.restart();
    };
    std::printf("recipients: %d\n", count);
    QElapsedTimer t;
    t.start();
    // The export's error text is kept for the exit status at the end.
    error = RecipientFiles::writeXlsx(file, QStringLiteral("通知"), rows);
    report("export to .xlsx", t);
    const RecipientFiles::Import imported = RecipientFiles::readXlsx(file);
    report("import from .xlsx", t);
    EditorDraft draft(db);
    draft.newMessage();
    draft.content.text = QStringLiteral("通知");
    // The rows read back from the workbook are the ones saved, not the generated ones, so the save
    // works on what the import produced.
    draft.recipients().append(imported.rows);
    report("into the recipient list", t);
    const EditorDraft::Result sent
        = draft.Save_Sort(EditorDraft::SendType::SendNow, {}, false, 1, QStringLiteral("op"));
    report("save with send now (one transaction)", t);
    EditorDraft again(db);
    again.Record_Data(draft.id());
    report("load the message again", t);
    std::printf("rows imported %lld, saved %s, loaded %d\n", static_cast<long long>(imported.rows.size()),
        sent.ok ? "yes" : qPrintable(sent.error), again.recipients().count());
    // Exits with 0 only when the export returned no error text and the save reported success.
    return error.isEmpty() && sent.ok ? 0 : 1;
}
