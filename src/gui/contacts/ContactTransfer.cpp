/*
 * Imports contacts from a .csv or .xlsx file or from an old-format .DAT book, and exports chosen
 * contacts to an .xlsx workbook. Each of these first passes a right check and a file chooser. A
 * CSV or workbook file is read through BackgroundWork. All database work goes through run, which
 * starts a worker thread with its own named connection and shows an optional cancellable progress
 * window fed from a shared Work record. run then blocks in a local event loop until the thread
 * ends. importTable hands a callback to the mapping dialog, and report turns the importer's
 * summary into a message, rebuilding the contact trees after a successful import.
 */
#include "ContactTransfer.h"

#include "Frm_IN_Data.h"
#include "core/contacts/ContactImportFields.h"
#include "core/contacts/ContactXlsxExport.h"
#include "core/contacts/CsvReader.h"
#include "core/contacts/Jet4Table.h"
#include "core/contacts/OldBookMapping.h"
#include "core/contacts/XlsxImportReader.h"
#include "core/contacts/cHztoSM.h"
#include "core/shell/OperatorSession.h"
#include "core/store/Database.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/FrmJDT.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// The CSV filter also offers .xlsx workbooks; importCsv sends a file to the workbook reader by its
// extension, not by the filter chosen.
const QString CsvCaption = QStringLiteral("请选择导入的Csv文件的路径及文件名");
const QString CsvFilter = QStringLiteral("*.Csv (逗号分隔文本文件) (*.Csv *.csv *.CSV);;Excel 工作簿 (*.xlsx)");
const QString DatCaption = QStringLiteral("请选择导入的[旧版本软件数据库]文件的路径及文件名");
const QString DatFilter = QStringLiteral("*.DAT (旧版本软件数据库) (*.DAT *.dat)");
const QString ExportCaption = QStringLiteral("导出联系人");
const QString ImportText = QStringLiteral("正在导入联系人…………");
const QString ReadText = QStringLiteral("正在读取文件…………");
// %1 is the line where the quote opens, %2 the count of records read from that line on, and %3 the
// count read before it.
const QString UnclosedQuoteQuestion = QStringLiteral("文件第 %1 行的引号没有结束，从该行起的 %2 条记录可能读错。\n"
                                                     "是否仍导入这些记录？（选“否”只导入该行之前的 %3 条记录）");
const QString NeedNameOrUnit = QStringLiteral("你至少选择映射“姓名”或“单位名”字段！");

// Keeps the hourglass while it lives.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyCursor)
};

// Only the file's name, without its folder, goes into the message; a Read status yields an empty
// string, and callers ask only after a failed read.
QString datProblem(Jet4Table::Status status, const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    switch (status) {
    case Jet4Table::Status::CannotOpen:
        return QStringLiteral("无法打开文件“%1”：它不是可以读取的旧版本软件数据库。").arg(name);
    case Jet4Table::Status::NoTable:
        return QStringLiteral("文件“%1”中没有旧版本软件的通信簿。").arg(name);
    case Jet4Table::Status::Damaged:
        return QStringLiteral("文件“%1”已损坏，无法读取其中的通信簿。").arg(name);
    case Jet4Table::Status::NoReader:
        return QStringLiteral("找不到读取旧版本软件数据库的程序（morvica-jet4dump）。");
    case Jet4Table::Status::Read:
        break;
    }
    return QString();
}

} // namespace

// The .DAT reader program starts as Jet4Table's default, and setJet4Program can replace it before
// importDat runs.
ContactTransfer::ContactTransfer(ShellContext &context, QWidget *parent)
    : m_context(context)
    , m_parent(parent)
    , m_jet4Program(Jet4Table::defaultProgram())
{
}

void ContactTransfer::run(const Job &job, const QString &progressText)
{
    // The counter is shared by all instances, so every run opens a distinct connection name, e.g.
    // the third call uses "contact-transfer-3", and two runs never reuse a name.
    static std::atomic<int> connections { 0 };
    const QString connection = QStringLiteral("contact-transfer-%1").arg(++connections);
    // The worker lambda reads this local rather than m_context.
    const AppFolder folder = m_context.folder;
    Work work;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        {
            QSqlDatabase db = Database::openConfigured(folder, nullptr, connection, Database::Role::Worker);
            // When the database fails to open, the job gets an invalid database and must check
            // isOpen itself.
            job(db.isOpen() ? db : QSqlDatabase(), work);
        }
        Database::close(connection);
    }));

    std::unique_ptr<FrmJDT> progress;
    if (!progressText.isEmpty()) {
        // The progress window belongs to the top-level window; without progressText there is none,
        // and the poll then does nothing.
        progress = std::make_unique<FrmJDT>(m_parent ? m_parent->window() : nullptr);
        progress->setCancellable(true);
        progress->start(progressText, 0);
        // Cancel only raises the flag; the job stops when its importer or exporter next polls the
        // cancel check.
        QObject::connect(progress.get(), &FrmJDT::cancelRequested, [&work] { work.cancel = true; });
    }
    QEventLoop loop;
    QTimer poll;
    // Every 100 ms the window copies total and done from the atomics, so the worker never touches
    // a widget.
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!progress)
            return;
        progress->setMaximum(work.total);
        progress->setValue(work.done);
    });
    // finished is emitted from the worker thread and reaches the loop in this thread, which quits
    // it; until then loop.exec keeps the windows painting.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // The parent may be destroyed while the nested loop runs, hence the QPointer; disabling it
    // blocks input to it until the job ends.
    const QPointer<QWidget> parent = m_parent;
    if (parent)
        parent->setEnabled(false);
    thread->start();
    poll.start();
    loop.exec();
    // Waiting guarantees the thread has fully ended before the thread object, work and the
    // captured references go out of scope.
    thread->wait();
    if (progress)
        progress->unload();
    if (parent)
        parent->setEnabled(true);
}

// Returns true only when importTable reports a change; a refused right, a cancelled chooser or a
// read error give false.
bool ContactTransfer::importCsv(qint64 directoryId)
{
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, m_parent, Right::Linker_In_OR))
        return false;
    const QString file = m_context.prompt->openFile(m_parent, CsvCaption, QString(), CsvFilter);
    if (file.isEmpty())
        return false;
    // A big file takes a while to read: away from the window's thread.
    ImportTable table;
    QString error;
    // A false result from BackgroundWork::run ends the import without any message.
    const bool read = BackgroundWork::run(m_parent ? m_parent->window() : nullptr, ReadText, [&](const CancelFlag *) {
        // The extension test ignores case, so "book.XLSX" goes to the workbook reader and every
        // other file to CsvReader.
        if (file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
            XlsxImportReader reader;
            if (reader.read(file))
                table = reader.table();
            else
                error = reader.error();
        } else {
            CsvReader reader;
            if (reader.read(file))
                table = reader.table();
            else
                error = reader.error();
        }
    });
    if (!read)
        return false;
    if (!error.isEmpty()) {
        m_context.prompt->message(m_parent, error, Prompt::Icon::Warning, FailedTitle);
        return false;
    }
    if (table.unclosedQuoteLine > 0) {
        // What follows an unclosed quote may be read wrongly: the operator decides.
        const bool goOn = m_context.prompt->question(m_parent,
            UnclosedQuoteQuestion.arg(table.unclosedQuoteLine)
                .arg(table.recordsAfterFault.size())
                .arg(table.records.size()),
            FailedTitle);
        if (goOn)
            table.records += std::exchange(table.recordsAfterFault, {});
        else if (table.records.isEmpty())
            return false;
    }
    return importTable(table, directoryId);
}

// The dialog may call import several times, once per mapping the operator tries; changed holds the
// result of the last report.
bool ContactTransfer::importTable(const ImportTable &table, qint64 directoryId)
{
    bool changed = false;
    const auto import = [&](const QList<int> &mapping, ContactImporter::DuplicatePolicy policy) {
        const int name = ContactImportFields::indexOfColumn(QStringLiteral("Link_men"));
        const int unit = ContactImportFields::indexOfColumn(QStringLiteral("Yehu_Unit"));
        // mapping is indexed by target field, and value gives -1 for a field outside it; at least
        // the name or the unit column must be mapped.
        if (mapping.value(name, -1) < 0 && mapping.value(unit, -1) < 0) {
            m_context.prompt->warning(m_parent, NeedNameOrUnit);
            return false;
        }
        ContactImporter::Summary summary;
        // Without a session the operator id is 0.
        const qint64 operatorId = m_context.session ? m_context.session->User_ID : 0;
        const cHztoSM &pinyin = initials();
        run(
            [&](QSqlDatabase db, Work &work) {
                if (!db.isOpen()) {
                    summary.outcome = ContactImporter::Outcome::Failed;
                    summary.error = QStringLiteral("无法打开数据库。");
                    return;
                }
                // total is set before the rows are converted, so the progress window has its
                // maximum from the first poll on.
                work.total = int(table.records.size());
                QList<QVariantMap> contacts;
                contacts.reserve(table.records.size());
                for (const QStringList &record : table.records)
                    contacts << ContactImportFields::recordFields(record, mapping);
                ContactImporter importer(db, pinyin, operatorId);
                importer.setDuplicatePolicy(policy);
                importer.setCancelCheck([&work] { return work.cancel.load(); });
                importer.setProgress([&work](int done, int) { work.done = done; });
                summary = importer.importContacts(contacts, directoryId);
            },
            BackgroundWork::showsProgress(table.records.size()) ? ImportText : QString());
        // Here the dialog gets false without report, so changed keeps the value of any earlier
        // attempt.
        if (summary.outcome == ContactImporter::Outcome::NoRecords) {
            m_context.prompt->message(m_parent, NoRecordsMessage, Prompt::Icon::Information, FailedTitle);
            return false; // the dialog stays open for another mapping
        }
        changed = report(summary);
        // Imported and Cancelled both give true; only Failed gives false, as NoRecords returned
        // above.
        return summary.outcome != ContactImporter::Outcome::Failed;
    };
    Frm_IN_Data dialog(table, import, m_parent);
    dialog.exec();
    return changed;
}

// Only Imported rebuilds the trees and returns true; the new-directory and updated lines appear
// only when non-zero, the skipped and duplicate lines always.
bool ContactTransfer::report(const ContactImporter::Summary &summary)
{
    switch (summary.outcome) {
    case ContactImporter::Outcome::Imported: {
        rebuildTrees();
        QString text = ImportedMessage;
        text += QStringLiteral("\n\n新增联系人：%1").arg(summary.imported);
        if (summary.directories > 0)
            text += QStringLiteral("\n新增目录：%1").arg(summary.directories);
        if (summary.updated > 0)
            text += QStringLiteral("\n更新联系人：%1").arg(summary.updated);
        text += QStringLiteral("\n跳过记录：%1").arg(summary.skipped);
        text += QStringLiteral("\n手机号码已在通信簿中：%1").arg(summary.duplicates);
        m_context.prompt->message(m_parent, text, Prompt::Icon::Information, ImportedTitle);
        return true;
    }
    case ContactImporter::Outcome::Failed:
        m_context.prompt->message(m_parent, QStringLiteral("文件导入失败，通信簿未改变：%1").arg(summary.error),
            Prompt::Icon::Error, FailedTitle);
        return false;
    case ContactImporter::Outcome::Cancelled:
        m_context.prompt->message(
            m_parent, QStringLiteral("导入已取消，通信簿未改变。"), Prompt::Icon::Information, FailedTitle);
        return false;
    case ContactImporter::Outcome::NoRecords:
        m_context.prompt->message(m_parent, NoRecordsMessage, Prompt::Icon::Information, FailedTitle);
        return false;
    }
    return false;
}

bool ContactTransfer::importDat(qint64 directoryId)
{
    // The old book brings its own directories; they go to the top of the tree.
    Q_UNUSED(directoryId)
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, m_parent, Right::Linker_In_OR))
        return false;
    const QString file = m_context.prompt->openFile(m_parent, DatCaption, QString(), DatFilter);
    if (file.isEmpty())
        return false;
    Jet4Table::Status status = Jet4Table::Status::Read;
    ContactImporter::Summary summary;
    const qint64 operatorId = m_context.session ? m_context.session->User_ID : 0;
    const cHztoSM &pinyin = initials();
    // The worker reads this local copy of the program path.
    const QString program = m_jet4Program;
    {
        // The hourglass stays over the whole wait, progress window included, and is restored when
        // this scope ends.
        BusyCursor busy;
        run(
            [&](QSqlDatabase db, Work &work) {
                Jet4Table table;
                table.setProgram(program);
                // On a failed read the job returns before any importer runs, leaving summary at
                // its default and status telling the cause.
                status = table.read(file, OldBookMapping::TableName);
                if (status != Jet4Table::Status::Read)
                    return;
                const OldBook book = OldBookMapping::book(table.rows(), operatorId);
                work.total = int(book.contacts.size());
                ContactImporter importer(db, pinyin, operatorId);
                // Old books always keep both copies of a duplicate, unlike CSV imports, whose
                // policy comes from the mapping dialog.
                importer.setDuplicatePolicy(ContactImporter::DuplicatePolicy::KeepBoth);
                importer.setCancelCheck([&work] { return work.cancel.load(); });
                importer.setProgress([&work](int done, int) { work.done = done; });
                summary = importer.importOldBook(book);
            },
            ImportText);
    }
    // The trees are rebuilt after a failed read as well.
    if (status != Jet4Table::Status::Read) {
        m_context.prompt->message(m_parent, datProblem(status, file), Prompt::Icon::Warning, FailedTitle);
        rebuildTrees();
        return false;
    }
    return report(summary);
}

// Count comes first and a count of 0 ends silently, before the file chooser; counting uses
// m_context.db on the window's thread.
void ContactTransfer::exportXlsx(const QList<qint64> &contactIds)
{
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, m_parent, Right::Linker_Out_OR))
        return;
    const qint64 operatorId = m_context.session ? m_context.session->User_ID : 0;
    const int count = ContactXlsxExport(m_context.db, operatorId).count(contactIds);
    if (count == 0)
        return;
    const QString file = m_context.prompt->saveWorkbook(m_parent, ExportCaption);
    if (file.isEmpty())
        return;

    // outcome starts as Failed, so a job that never reaches write reports a failure.
    ContactXlsxExport::Outcome outcome = ContactXlsxExport::Outcome::Failed;
    QString error;
    {
        BusyCursor busy;
        run(
            [&](QSqlDatabase db, Work &work) {
                work.total = count;
                ContactXlsxExport out(db, operatorId);
                out.setCancelCheck([&work] { return work.cancel.load(); });
                out.setProgress([&work](int done, int) { work.done = done; });
                outcome = out.write(file, contactIds);
                error = out.error();
            },
            BackgroundWork::showsProgress(count) ? ExportText : QString());
    }
    if (outcome == ContactXlsxExport::Outcome::Failed) {
        m_context.prompt->error(m_parent, QStringLiteral("导出失败：%1").arg(error));
        return;
    }
    // Any outcome other than Written or Failed ends without a message and without opening the
    // file.
    if (outcome != ContactXlsxExport::Outcome::Written)
        return;
    const QUrl url = QUrl::fromLocalFile(file);
    // When no program opens the workbook, the operator is told where it was written.
    const bool opened = m_context.openLink(url);
    if (!opened)
        m_context.prompt->information(
            m_parent, QStringLiteral("联系人已导出到“%1”。").arg(QDir::toNativeSeparators(file)));
}

// The empty fallback is static, so the returned reference stays valid after the call, including on
// the worker thread.
const cHztoSM &ContactTransfer::initials() const
{
    // Without the program's table the initials stay empty, as everywhere else.
    static const cHztoSM none;
    return m_context.pinyin ? *m_context.pinyin : none;
}

// Without a contacts hook no tree is rebuilt.
void ContactTransfer::rebuildTrees()
{
    if (m_context.contacts)
        m_context.contacts->rebuildContactTree();
}
