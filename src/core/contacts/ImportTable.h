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
    // How the file's text was decoded, for the mapping dialog ("GBK", "UTF-8").
    QString encoding;
};
