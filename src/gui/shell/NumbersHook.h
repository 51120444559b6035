#pragma once

#include "core/numbers/DialEntries.h"

#include <QList>
#include <QString>

class QWidget;
class RecipientList;

// The number tools belong to the numbers subsystem: the number location window, the dialler, and
// the number generator and filter of the message editor. Every window reaches them only through
// this interface, which that subsystem implements and puts into the shell context.
class NumbersHook
{
public:
    // One number the dialler offers: its label ("移动电话", "单位电话1" …) and the number.
    using DialEntry = DialEntries::Entry;

    virtual ~NumbersHook() = default;

    // The number location window (Frm_Linker_Adress) with the number filled in (may be empty).
    virtual void locateNumber(QWidget *parent, const QString &number) = 0;
    // The dialler (Frm_Call_Linker) offering these numbers, the first chosen; `name` goes into
    // its caption ("拨号器  <name>"). With no entries it opens empty.
    virtual void dial(QWidget *parent, const QString &name, const QList<DialEntry> &numbers) = 0;
    // The number generator (Frm_Create_Number) and the filter (frmFilter) of the message editor,
    // working on its recipient list.
    virtual void generateNumbers(QWidget *parent, RecipientList &into) = 0;
    virtual void filterNumbers(QWidget *parent, RecipientList &list) = 0;
};
