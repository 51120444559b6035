#pragma once

#include "core/contacts/ContactImporter.h"
#include "core/contacts/ImportTable.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

class QWidget;
class cHztoSM;
struct ShellContext;

// Contact import and export as the address book window starts them: the right check, the file
// chooser, the column mapping, the progress window (with a cancel) and the summary. The long part
// of each runs on a worker thread with its own database connection, so the windows keep painting.
class ContactTransfer final
{
public:
    static inline const QString ImportedTitle = QStringLiteral("文件已导入");
    static inline const QString ImportedMessage = QStringLiteral("文件已成功导入到“联系人通信簿”中！");
    static inline const QString FailedTitle = QStringLiteral("文件导入失败");
    static inline const QString NoRecordsMessage = QStringLiteral("文件导入失败“Csv文件无记录”！");
    static inline const QString ExportText = QStringLiteral("正在导出EXCEL中…………");

    ContactTransfer(ShellContext &context, QWidget *parent);

    // Imports into the given directory (0: the root); true when any contact was added or changed.
    bool importCsv(qint64 directoryId);
    // The old book's directories become top-level directories; its contacts go into them.
    bool importDat(qint64 directoryId);
    // Exports the given contacts (those the operator sees) to an .xlsx file the operator chooses,
    // then opens it.
    void exportXlsx(const QList<qint64> &contactIds);

    // The helper that reads .DAT files (default: beside the program).
    void setJet4Program(const QString &program) { m_jet4Program = program; }

private:
    struct Work
    {
        std::atomic<int> done { 0 };
        std::atomic<int> total { 0 };
        std::atomic<bool> cancel { false };
    };
    using Job = std::function<void(QSqlDatabase, Work &)>;

    // Runs the job on a worker thread with its own connection; with `progressText`, shows the
    // progress window with a cancel button meanwhile.
    void run(const Job &job, const QString &progressText);
    bool importTable(const ImportTable &table, qint64 directoryId);
    // Shows the end of an import; true when the import wrote anything.
    bool report(const ContactImporter::Summary &summary);
    void rebuildTrees();
    const cHztoSM &initials() const;

    ShellContext &m_context;
    QWidget *m_parent;
    QString m_jet4Program;
};
