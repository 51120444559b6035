/*
 * Reads the workbook through XlsxSheetReader, keeping its first row as the header and the rest as
 * records, or its error on failure.
 */
#include "XlsxImportReader.h"

#include "core/compose/XlsxSheetReader.h"

bool XlsxImportReader::read(const QString &file)
{
    m_table = {};
    XlsxSheetReader reader;
    if (!reader.read(file)) {
        m_error = reader.error();
        return false;
    }
    m_table.encoding = QStringLiteral("UTF-8");
    const QVector<QStringList> &rows = reader.rows();
    if (!rows.isEmpty())
        m_table.header = rows.first();
    for (qsizetype r = 1; r < rows.size(); ++r)
        m_table.records.append(rows.at(r));
    return true;
}
