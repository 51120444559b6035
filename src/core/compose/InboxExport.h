#pragma once

#include "core/base/CancelFlag.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>

// The inbox as a workbook: every received message not deleted, of every operator, in table order,
// with its read state, sender name and number, receive time and text.
namespace InboxExport {

// The five cells of every inbox message, captions first; only the captions when the inbox is
// empty or could not be read (then `error` says why).
QList<QStringList> rows(QSqlDatabase db, QString *error = nullptr);
// Writes the rows (captions first) to an .xlsx file, counting the messages written in `done`; ""
// or why it could not be written. A cancelled write leaves no file.
QString writeRows(const QString &file, const QList<QStringList> &rows, const CancelFlag *cancel = nullptr,
    std::atomic<qint64> *done = nullptr);
// Both: reads the inbox and writes it. Returns "" or why not; `count` gets the message count. An
// empty inbox writes no file.
QString write(QSqlDatabase db, const QString &file, int *count = nullptr);

} // namespace InboxExport
