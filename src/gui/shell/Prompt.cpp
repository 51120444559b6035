/*
 * Wraps the virtual save chooser so every workbook export gets a name ending in .xlsx.
 */
#include "Prompt.h"

QString Prompt::saveWorkbook(QWidget *parent, const QString &caption)
{
    QString file = saveFile(parent, caption, QString(), WorkbookFilter);
    // A cancelled chooser's empty name stays empty, and a name already ending in ".XLSX" in any
    // case is kept as typed.
    if (!file.isEmpty() && !file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    return file;
}
