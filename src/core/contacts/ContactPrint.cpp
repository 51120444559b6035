/*
 * Builds the printed contact grid: a caption row taken from the list titles for the columns 显示 to
 * 备注, then one row for each visible contact with UNIT_list 0, in ID order.
 */
#include "ContactPrint.h"

#include "ContactListModel.h"
#include "ContactTables.h"

#include <QSqlQuery>
#include <array>

PrintGrid ContactPrint::grid(QSqlDatabase db, qint64 operatorId)
{
    // Widths in twips of the printed columns 显示 … 备注.
    static constexpr std::array<int, 9> widths { 3000, 850, 1200, 1200, 1300, 1620, 1700, 1620, 3300 };
    PrintGrid grid;
    grid.setSize(int(widths.size()), 1);
    for (int c = 0; c < int(widths.size()); ++c) {
        // Print column c is list column ViewColumn + c, so the nine widths and titles skip the sex
        // icon column.
        grid.setText(0, c, ContactListModel::title(ContactListModel::ViewColumn + c));
        grid.setColumnWidth(c, widths.at(c));
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Link_View, Link_men, Yehu_Duty, Yehu_Unit, Link_Tel1, Fax, Link_Tel, Email1,"
                             " Remark FROM Linker_Info WHERE UNIT_list = 0 AND %1 ORDER BY ID")
                  .arg(ContactTables::visibleSql()));
    ContactTables::bindVisible(q, operatorId);
    // A failed query leaves only the caption row.
    if (!q.exec())
        return grid;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < int(widths.size()); ++c)
            cells << q.value(c).toString();
        grid.appendRow(cells);
    }
    return grid;
}
