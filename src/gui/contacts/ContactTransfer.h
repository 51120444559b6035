#pragma once

#include <QList>
#include <QtGlobal>

class QWidget;
struct ShellContext;

// Contact import and export as the address book window starts them: the file chooser, the column
// mapping, the progress window and the summary.
class ContactTransfer final
{
public:
    ContactTransfer(ShellContext &context, QWidget *parent);

    // Imports into the given directory (0: the root); true when any contact was added or changed.
    bool importCsv(qint64 directoryId);
    bool importDat(qint64 directoryId);
    // Exports the given contacts to an .xlsx file the operator chooses.
    void exportXlsx(const QList<qint64> &contactIds);

private:
    ShellContext &m_context;
    QWidget *m_parent;
};
