#pragma once

#include "RecipientList.h"
#include "core/base/CancelFlag.h"

#include <QList>
#include <QString>

// Recipients read from and written to files: text files of numbers (GBK or UTF-8, with or without
// a byte-order mark) and .xlsx workbooks (the editor's own export, or a sheet with name, number,
// status, send time and personal text from row 2). Pure functions over files: the window runs them
// away from its thread and shows progress.
namespace RecipientFiles {

struct Import
{
    QList<RecipientList::Row> rows;
    int skipped = 0; // lines not written as a number (text lines)
    QString error; // "" when the file was read
    bool cancelled = false; // stopped by the flag: rows is empty
};

// One number a line: a line written as a number (PhoneNumber::writtenAsNumber) becomes a
// recipient, which the list then takes by the number rule (an invalid one as "号码无效"); blank
// lines are passed over and other lines counted as skipped.
Import readText(const QString &file, const CancelFlag *cancel = nullptr);
Import parseText(const QByteArray &bytes, const CancelFlag *cancel = nullptr);
Import readXlsx(const QString &file, const CancelFlag *cancel = nullptr);

// The content in row 1 and 2, the column headings in row 4, one row per recipient from row 5.
// Returns "" or why the file could not be written (or that it was cancelled).
QString writeXlsx(const QString &file, const QString &content, const QList<RecipientList::Row> &rows,
    const CancelFlag *cancel = nullptr);
// The content, an empty line, then one line per recipient; GBK. Returns "" or why not.
QString writeText(const QString &file, const QString &content, const QList<RecipientList::Row> &rows,
    const CancelFlag *cancel = nullptr);

} // namespace RecipientFiles
