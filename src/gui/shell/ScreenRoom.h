#pragma once

#include <QSize>

class QWidget;

// What a window may take of its screen once the window manager's title bar and frame are drawn
// around it: windows open no larger, so that their buttons stay on a small screen.
namespace ScreenRoom {
// The frame and title bar a window manager adds around a window.
inline constexpr QSize FrameAllowance { 24, 56 };
QSize of(const QWidget *window);
// resize() to `wanted`, bounded to the room and never below the window's smallest size.
void resizeWithin(QWidget *window, const QSize &wanted);
} // namespace ScreenRoom
