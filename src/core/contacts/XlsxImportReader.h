#pragma once

#include "ImportTable.h"

// Reads the first sheet of an .xlsx workbook as an import table: row 1 the field names, every
// further row a record (a workbook exported by the address book comes back this way).
class XlsxImportReader final
{
public:
    bool read(const QString &file);
    const ImportTable &table() const { return m_table; }
    QString error() const { return m_error; }

private:
    ImportTable m_table;
    QString m_error;
};
