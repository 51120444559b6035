#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A file of contacts as the import sees it, whatever it was read from (CSV, .xlsx): the field
// names of the first line and the records after it, each a list of fields by position.
struct ImportTable
{
    QStringList header;
    QList<QStringList> records;
    // How the file's text was decoded, for the mapping dialog ("GBK", "UTF-8", "UTF-16LE").
    QString encoding;
    // A CSV whose quote opens on this line (from 1) and never closes; 0 when the file has none.
    // `records` then ends before that line, and the records from it on (read with the quote as
    // plain text) wait here until the operator chooses to import them too.
    int unclosedQuoteLine = 0;
    QList<QStringList> recordsAfterFault;
};
