#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reads the cells of the first sheet of an .xlsx workbook as text, row by row. Numbers that are
// whole come back as integer text ("13912345678", never "1.3912345678E10"), so that telephone
// numbers a spreadsheet stored as numbers read as typed.
class XlsxSheetReader final
{
public:
    // rows[r][c] is the cell at row r + 1, column c + 1 ("" when empty). False with error() set
    // when the file is not a readable .xlsx workbook, or is damaged (a cell refers to a shared
    // string the workbook does not hold).
    bool read(const QString &file);
    // The same for the parts already out of the archive: the sheet and the shared strings (null
    // when the workbook has none); `file` names the workbook in the error.
    bool parse(const QByteArray &sheet, const QByteArray *sharedStrings, const QString &file);

    const QVector<QStringList> &rows() const { return m_rows; }
    QString error() const { return m_error; }

    // "B12" -> (11, 1); false when the reference is not a cell.
    static bool cellPosition(const QString &ref, int *row, int *column);
    static QString numberText(const QString &value);

private:
    bool fail(const QString &file);
    bool damaged(const QString &file, const QString &why);

    QVector<QStringList> m_rows;
    QString m_error;
};
