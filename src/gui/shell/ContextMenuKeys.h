#pragma once

class QAbstractItemView;

// Shift+F10 and the Menu key open a list's pop-up menu at its current row, as a right click on that
// row would: the view gets the same context-menu event, so each list keeps its one menu handler.
namespace ContextMenuKeys {
void install(QAbstractItemView *view);
}
