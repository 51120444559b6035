#pragma once

#include <QHash>
#include <QTableView>

class ListSmsModel;

// ListSMS: the report list of the shown folder. The first click on a column header sorts newest
// or largest first, the next click the other way, each header remembering its own direction; the
// queue keeps its order. Keys: Enter opens, Delete deletes; in the queue every key only reports
// that queued messages cannot be edited.
class MessageListView final : public QTableView
{
    Q_OBJECT
public:
    explicit MessageListView(QWidget *parent = nullptr);

    void setListModel(ListSmsModel *model);
    ListSmsModel *listModel() const { return m_model; }

    // Columns and widths of the folder just loaded; header directions start afresh.
    void prepareColumns();
    // Gives "短信内容" the width the other columns leave free, at least a fixed minimum.
    void autoSizeContent();
    // The width a column needs to show its header and its widest possible cell whole, in the
    // list's font (bold, as unread rows are drawn).
    int fittingWidth(int section) const;

    QList<int> selectedRowNumbers() const;
    void selectSingleRow(int row);
    void invertSelection();

    // The ListSMS tag: the folder of the last load, as text.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    static constexpr int MinimumContentWidth = 120;

signals:
    void rowActivated(int row);
    void openRequested();
    void deleteRequested();
    void queueKeyPressed();
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void headerClicked(int section);

    ListSmsModel *m_model = nullptr;
    QHash<int, Qt::SortOrder> m_directions;
    QString m_tag;
};
