#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The table a printing window fills for the grid print facility: row 0 holds the captions, data
// rows follow from 1; every cell is text; each column has a width in twips (1/1440 inch).
class PrintGrid final
{
public:
    // `rows` counts the caption row.
    void setSize(int columns, int rows);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    void setText(int row, int column, const QString &text);
    QString text(int row, int column) const;

    void setColumnWidth(int column, int twips);
    int columnWidth(int column) const;

    // Appends a data row (cells beyond the column count are dropped).
    void appendRow(const QStringList &cells);

private:
    int m_columns = 0;
    int m_rows = 0;
    QVector<QString> m_cells;
    QVector<int> m_widths;
};
