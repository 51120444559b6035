#pragma once

#include "core/base/PrintGrid.h"

#include <QSqlDatabase>
#include <QString>

// The contacts as the grid print facility prints them: the captions of the list from "显示" to
// "备注", then one row per contact the operator sees, in table order. Another operator's private
// contacts are never printed.
class ContactPrint final
{
public:
    static inline const QString Title = QStringLiteral("联系人资料表");

    // A grid with only the caption row when there is no contact.
    static PrintGrid grid(QSqlDatabase db, qint64 operatorId);

private:
    ContactPrint() = delete;
};
