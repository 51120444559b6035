#pragma once

#include <QScrollArea>

// A frameless scroll area around a part of a window that may be taller than a small screen: it
// asks for the part's whole size, so that a large screen shows it without a scroll bar, and lets
// the window shrink to a few lines of it, the rest reached by scrolling. Wheel and keyboard
// scrolling come with QScrollArea; the focused control is scrolled into view.
class FittingScrollArea final : public QScrollArea
{
    Q_OBJECT
public:
    // Takes `content` (laid out by its own layout) as the area's widget.
    explicit FittingScrollArea(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The least height the area shrinks to.
    static constexpr int ShrunkHeight = 120;
};
