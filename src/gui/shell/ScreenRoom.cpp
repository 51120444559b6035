/*
 * Computes the room a window may take on its screen and resizes windows to fit within it.
 */
#include "ScreenRoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QSize ScreenRoom::of(const QWidget *window)
{
    // A window not yet on a screen falls back to the primary one; with no screen at all the room
    // is unbounded.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - FrameAllowance;
}

void ScreenRoom::resizeWithin(QWidget *window, const QSize &wanted)
{
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    // The smallest size wins over the room, so a window that cannot shrink enough still opens at
    // its smallest size.
    window->resize(wanted.boundedTo(of(window)).expandedTo(smallest));
}
