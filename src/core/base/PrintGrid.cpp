/*
 * Keeps a text grid of columns by rows in one flat vector, row after row, with a width per column.
 * setSize reshapes it and keeps the overlapping cells, and appendRow grows it by one row through
 * setSize before filling that row through setText.
 */
#include "PrintGrid.h"

namespace {
// 1440 twips is one inch, the width a column gets when setSize adds it.
constexpr int kDefaultWidth = 1440;
}

void PrintGrid::setSize(int columns, int rows)
{
    const int c = qMax(0, columns);
    const int r = qMax(0, rows);
    if (c == m_columns) {
        // Rows are stored one after another, so only the end changes.
        m_cells.resize(qsizetype(c) * r);
        m_rows = r;
        return;
    }
    // With a new column count each cell's index row*columns+col moves, so the overlap is copied
    // into a fresh vector: going from 3 to 4 columns, row 1 column 2 moves from index 5 to 6.
    QVector<QString> cells(qsizetype(c) * r);
    for (int row = 0; row < qMin(r, m_rows); ++row)
        for (int col = 0; col < qMin(c, m_columns); ++col)
            cells[qsizetype(row) * c + col] = m_cells.at(qsizetype(row) * m_columns + col);
    m_cells = std::move(cells);
    m_widths.resize(c, kDefaultWidth);
    m_columns = c;
    m_rows = r;
}

void PrintGrid::setText(int row, int column, const QString &text)
{
    if (row >= 0 && row < m_rows && column >= 0 && column < m_columns)
        m_cells[qsizetype(row) * m_columns + column] = text;
}

QString PrintGrid::text(int row, int column) const
{
    if (row >= 0 && row < m_rows && column >= 0 && column < m_columns)
        return m_cells.at(qsizetype(row) * m_columns + column);
    return QString();
}

void PrintGrid::setColumnWidth(int column, int twips)
{
    if (column >= 0 && column < m_columns)
        m_widths[column] = qMax(0, twips);
}

int PrintGrid::columnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_widths.at(column) : 0;
}

void PrintGrid::appendRow(const QStringList &cells)
{
    setSize(m_columns, m_rows + 1);
    for (int col = 0; col < m_columns && col < cells.size(); ++col)
        setText(m_rows - 1, col, cells.at(col));
}
