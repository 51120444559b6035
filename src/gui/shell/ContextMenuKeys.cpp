#include "ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace {

bool isMenuKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

class MenuKeyFilter final : public QObject
{
public:
    explicit MenuKeyFilter(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claimed before any window shortcut could take it.
            if (isMenuKey(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            // While a menu is open it has the keyboard; a press that still arrives here opens one.
            if (!isMenuKey(static_cast<QKeyEvent *>(event)) || QApplication::activePopupWidget())
                return false;
            openMenu();
            return true;
        case QEvent::ContextMenu:
            // Some platforms turn the Menu key into a context-menu event for the focused widget
            // itself, placed at the cursor: moved to the current row like the key.
            if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
                return false;
            openMenu();
            return true;
        default:
            return false;
        }
    }

private:
    void openMenu()
    {
        QWidget *viewport = m_view->viewport();
        const QModelIndex current = m_view->currentIndex();
        QRect cell = current.isValid() ? m_view->visualRect(current) : QRect();
        cell = cell.intersected(viewport->rect());
        // The menu opens over the row's start, never outside the list.
        const QPoint at
            = cell.isValid() ? QPoint(cell.left() + qMin(cell.width() / 2, 24), cell.center().y()) : QPoint(8, 8);
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menuEvent);
    }

    QAbstractItemView *m_view;
};

} // namespace

void ContextMenuKeys::install(QAbstractItemView *view)
{
    view->installEventFilter(new MenuKeyFilter(view));
}
