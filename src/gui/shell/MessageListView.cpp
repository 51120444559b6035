#include "MessageListView.h"

#include "ContextMenuKeys.h"
#include "ListSmsModel.h"
#include "core/store/FolderQuery.h"
#include "core/store/MessageCodes.h"
#include "core/store/Schema.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QStyle>

namespace {
// What a column of each kind must show whole: the widest texts its cells can hold. A recipient
// summary and a user name can be longer than these and are elided; the content takes what is left.
QStringList widestTexts(FolderModel::Column column)
{
    switch (column) {
    case FolderModel::PartyColumn:
        return { MessageCodes::RecipientSummary(QStringLiteral("赵经理"), QStringLiteral("13900000000"), 999, false),
            QStringLiteral("13900000000") };
    case FolderModel::TimeColumn:
        return { QStringLiteral("00-00-00 00:00:00"), QStringLiteral("88-88-88 88:88:88") };
    case FolderModel::PriorityColumn: {
        QStringList labels;
        for (int priority : { MessageCodes::Normal, MessageCodes::Urgent, MessageCodes::Emergency })
            labels << MessageCodes::PriorityLabel(priority);
        return labels;
    }
    case FolderModel::ValidityColumn: {
        QStringList labels;
        for (int days = 0; days <= MessageCodes::MaxValidity; ++days)
            labels << MessageCodes::ValidityLabel(days);
        return labels;
    }
    case FolderModel::UserColumn:
        return { Schema::SuperUserName };
    case FolderModel::RatioColumn:
        return { MessageCodes::Percent_Print(0, 1, 0) };
    case FolderModel::DeliveryColumn:
        return { QStringLiteral("9999/9999") };
    case FolderModel::IconColumn:
    case FolderModel::FreeColumn:
    case FolderModel::ContentColumn:
        break;
    }
    return {};
}
} // namespace

MessageListView::MessageListView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("ListSMS"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next pane of the window; the arrow keys move inside the list.
    setTabKeyNavigation(false);
    ContextMenuKeys::install(this);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    // Fixed row heights keep a list of a million rows as cheap as one of ten.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(24);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &MessageListView::headerClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (m_model && m_model->columnKind(section) != FolderModel::ContentColumn)
            autoSizeContent();
    });
}

void MessageListView::setListModel(ListSmsModel *model)
{
    m_model = model;
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            emit rowActivated(current.row());
    });
}

void MessageListView::prepareColumns()
{
    m_directions.clear();
    QHeaderView *header = horizontalHeader();
    // Logical order is the folder's column order; only the view order moves.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical != visual)
            header->moveSection(visual, logical);
    }
    for (int section = 0; section < m_model->columnCount(); ++section) {
        const FolderModel::Column kind = m_model->columnKind(section);
        setColumnWidth(section, fittingWidth(section));
        header->setSectionResizeMode(section,
            kind == FolderModel::IconColumn || kind == FolderModel::FreeColumn ? QHeaderView::Fixed
                                                                               : QHeaderView::Interactive);
    }
    // "比率" is shown third, right after the recipients.
    const int ratio = m_model->sectionOf(FolderModel::RatioColumn);
    if (ratio >= 0)
        header->moveSection(header->visualIndex(ratio), 2);
    // The delivery counts follow it: both say how far a message got.
    const int delivery = m_model->sectionOf(FolderModel::DeliveryColumn);
    if (delivery >= 0)
        header->moveSection(header->visualIndex(delivery), 3);
    if (m_model->isSortable()) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    } else {
        header->setSortIndicatorShown(false);
    }
    autoSizeContent();
}

int MessageListView::fittingWidth(int section) const
{
    const FolderModel::Column kind = m_model->columnKind(section);
    // The header's own need includes room for the sort mark.
    int width = horizontalHeader()->sectionSizeHint(section);
    if (kind == FolderModel::ContentColumn)
        return qMax(width, MinimumContentWidth);
    // The item's text margins on both sides, and a little air so that nothing touches the grid.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
    if (kind == FolderModel::IconColumn || kind == FolderModel::FreeColumn)
        return qMax(width, iconSize().width() + margins);
    // Unread rows are drawn bold: measure in bold.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString &text : widestTexts(kind))
        width = qMax(width, metrics.horizontalAdvance(text) + margins);
    return width;
}

void MessageListView::autoSizeContent()
{
    if (!m_model)
        return;
    const int content = m_model->sectionOf(FolderModel::ContentColumn);
    if (content < 0)
        return;
    int others = 0;
    for (int section = 0; section < m_model->columnCount(); ++section) {
        if (section != content && !isColumnHidden(section))
            others += columnWidth(section);
    }
    const int width = qMax(MinimumContentWidth, viewport()->width() - others);
    if (columnWidth(content) != width) {
        const QSignalBlocker block(horizontalHeader());
        setColumnWidth(content, width);
    }
}

void MessageListView::headerClicked(int section)
{
    if (!m_model || !m_model->isSortable())
        return;
    if (!FolderModel::sortsBy(m_model->columnKind(section))) {
        // The header moved its mark on the click; the order shown has not changed.
        horizontalHeader()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
        return;
    }
    // A header that was never clicked starts newest or largest first.
    const Qt::SortOrder order = m_directions.value(section, Qt::AscendingOrder) == Qt::AscendingOrder
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    m_directions.insert(section, order);
    const QModelIndex current = currentIndex();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->sort(section, order);
    QGuiApplication::restoreOverrideCursor();
    horizontalHeader()->setSortIndicator(section, order);
    if (current.isValid())
        scrollTo(currentIndex());
}

QList<int> MessageListView::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void MessageListView::selectSingleRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void MessageListView::invertSelection()
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1));
    selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void MessageListView::keyPressEvent(QKeyEvent *event)
{
    if (m_model && m_model->folder() == FolderQuery::Queue) {
        emit queueKeyPressed();
        QTableView::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit openRequested();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        emit deleteRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void MessageListView::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
}

void MessageListView::mousePressEvent(QMouseEvent *event)
{
    const int before = currentIndex().row();
    QTableView::mousePressEvent(event);
    // A click on the row that was already current shows it again in the preview.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() == before)
        emit rowActivated(index.row());
}

void MessageListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    autoSizeContent();
}
