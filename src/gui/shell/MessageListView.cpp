#include "MessageListView.h"

#include "ListSmsModel.h"
#include "core/store/FolderQuery.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>

namespace {
int defaultWidth(FolderModel::Column column)
{
    switch (column) {
    case FolderModel::IconColumn:
        return 30;
    case FolderModel::PartyColumn:
        return 150;
    case FolderModel::ContentColumn:
        return 260;
    case FolderModel::TimeColumn:
        return 128;
    case FolderModel::PriorityColumn:
        return 56;
    case FolderModel::ValidityColumn:
        return 80;
    case FolderModel::FreeColumn:
        return 30;
    case FolderModel::UserColumn:
        return 80;
    case FolderModel::RatioColumn:
        return 52;
    }
    return 80;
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
        setColumnWidth(section, defaultWidth(kind));
        header->setSectionResizeMode(section,
            kind == FolderModel::IconColumn || kind == FolderModel::FreeColumn ? QHeaderView::Fixed
                                                                               : QHeaderView::Interactive);
    }
    // "比率" is shown third, right after the recipients.
    const int ratio = m_model->sectionOf(FolderModel::RatioColumn);
    if (ratio >= 0)
        header->moveSection(header->visualIndex(ratio), 2);
    if (m_model->isSortable()) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    } else {
        header->setSortIndicatorShown(false);
    }
    autoSizeContent();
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
