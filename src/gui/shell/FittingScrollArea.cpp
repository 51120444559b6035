/*
 * Wraps content in a frameless scroll area without a horizontal bar, whose size hints are the
 * content's plus the vertical bar's width.
 */
#include "FittingScrollArea.h"

#include <QScrollBar>
#include <QStyle>

FittingScrollArea::FittingScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QSize FittingScrollArea::sizeHint() const
{
    // The whole part, and room for the vertical bar should the window still be made smaller.
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return { content.width() + verticalScrollBar()->sizeHint().width(), content.height() };
}

QSize FittingScrollArea::minimumSizeHint() const
{
    const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
    // Example: content needing at least 300 pixels lets the area shrink to 120; content needing 80
    // keeps 80.
    return { content.width() + verticalScrollBar()->sizeHint().width(), qMin(content.height(), ShrunkHeight) };
}
