/*
 * Lays out the message page and loads folders into it. Load_SMS fills ListSmsModel, selects and
 * previews the first row, and writes the folder name and summary into the status bar. m_loading is
 * set whenever the code itself changes the list's selection, so the rowActivated handler does not
 * show the preview a second time. The count methods write folder totals onto the tree's nodes 1 to
 * 3. showFolderCounts also reloads the folder on view when its node's count changes.
 */
#include "MessageArea.h"

#include "FolderTree.h"
#include "ListSmsModel.h"
#include "MainStatusBar.h"
#include "MessageListView.h"
#include "PreviewPane.h"
#include "ShellContext.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/ShellTexts.h"
#include "core/store/FolderQuery.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Sizes of the old screens were given in twips; 15 twips make one pixel.
constexpr int twips(int t)
{
    // Integer division truncates: 2000 twips give 133 px, 5000 give 333 and 1200 give 80.
    return t / 15;
}
} // namespace

MessageArea::MessageArea(
    ShellContext &context, MainStatusBar &status, QToolBar *toolBar, QMenu *stateMenu, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_status(status)
{
    setObjectName(QStringLiteral("PicSMS"));
    m_model = new ListSmsModel(m_context.db, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);

    m_tree = new FolderTree(this);
    m_contacts = new QTreeWidget(this);
    m_contacts->setObjectName(QStringLiteral("TreeLinker"));
    m_contacts->setHeaderLabel(QStringLiteral("通信簿"));
    // Its pop-up menu belongs to the contacts subsystem, which takes the tree over.

    // The folder tree above the contacts tree; only the contacts tree grows.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("TreePane"));
    auto *trees = new QVBoxLayout(left);
    trees->setContentsMargins(0, 0, 0, 0);
    trees->setSpacing(4);
    trees->addWidget(m_tree);
    trees->addWidget(m_contacts, 1);
    // Five rows of 28 px plus 10 px give a fixed 150 px.
    m_tree->setFixedHeight(5 * 28 + 10);
    // The divider between the trees and the list stays 2000 to 5000 twips from the left.
    left->setMinimumWidth(twips(2000));
    left->setMaximumWidth(twips(5000));

    m_list = new MessageListView(this);
    m_list->setListModel(m_model);
    m_preview = new PreviewPane(this);
    m_preview->setStateMenu(stateMenu);
    m_list->setMinimumHeight(twips(2000));
    m_preview->setMinimumHeight(twips(1200));

    m_listSplitter = new QSplitter(Qt::Vertical, this);
    m_listSplitter->setObjectName(QStringLiteral("ListSplitter"));
    m_listSplitter->addWidget(m_list);
    m_listSplitter->addWidget(m_preview);
    m_listSplitter->setChildrenCollapsible(false);
    // When the window is resized, the list and the preview share extra height 3 : 1; the initial
    // sizes are set on the next line.
    m_listSplitter->setStretchFactor(0, 3);
    m_listSplitter->setStretchFactor(1, 1);
    m_listSplitter->setSizes({ 420, 170 });

    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    m_mainSplitter->addWidget(left);
    m_mainSplitter->addWidget(m_listSplitter);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setStretchFactor(1, 1);
    // The trees take what their folder names need; the list gets the rest for its columns.
    m_mainSplitter->setSizes({ 150, 850 });
    layout->addWidget(m_mainSplitter, 1);

    // Each call places its second widget after the first, which builds the chain that panes()
    // returns.
    QWidget::setTabOrder(m_tree, m_list);
    QWidget::setTabOrder(m_list, m_preview->SMStxt());
    QWidget::setTabOrder(m_preview->SMStxt(), m_contacts);

    connect(m_tree, &FolderTree::folderChosen, this, &MessageArea::folderChosen);
    // Selections made by the code set m_loading, so only the user's own row changes reach the
    // preview here.
    connect(m_list, &MessageListView::rowActivated, this, [this](int row) {
        if (!m_loading)
            showRowInPreview(row, false);
    });
}

QList<QWidget *> MessageArea::panes() const
{
    return { m_tree, m_list, m_preview->SMStxt(), m_contacts };
}

void MessageArea::chooseFolder(int folder)
{
    // A folder number without a node in the tree is ignored, and the list stays as it is.
    if (!m_tree->node(folder))
        return;
    m_tree->selectFolder(folder);
    folderChosen(folder);
}

void MessageArea::folderChosen(int folder)
{
    m_preview->clearContent();
    Load_SMS(folder);
}

void MessageArea::Load_SMS(int folder)
{
    // Other numbers return before anything changes, including the tag that shownFolder reads.
    if (folder < 1 || folder > 5)
        return;
    m_list->setTag(QString::number(folder));
    // Emitted after the tag is set but before the model loads, so listeners already see the new
    // folder through shownFolder.
    emit folderLoading();
    m_preview->setCaptions(folder);
    // This hint is only visible while the load runs, because setFolderStatus overwrites panel 2 at
    // the end.
    if (folder == FolderQuery::Queue)
        m_status.showStatus(ShellTexts::queueLoadingText());
    m_status.showFolderName(ShellTexts::folderName(folder));

    // Restored at the end of this method; nothing between these two calls returns early.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_loading = true;
    m_model->load(folder, m_context.session->listFilter());
    m_list->prepareColumns();
    if (m_model->rowCount() == 0) {
        m_preview->clear();
    } else {
        m_list->selectSingleRow(0);
        // Called directly with afterLoad true, because the selection just made was hidden from the
        // rowActivated handler.
        showRowInPreview(0, true);
    }
    m_loading = false;
    setFolderStatus();
    m_list->autoSizeContent();
    QGuiApplication::restoreOverrideCursor();
}

void MessageArea::setFolderStatus()
{
    const int folder = shownFolder();
    // Before any load, or after clearAll, the empty tag gives 0, so panel 2 is left alone. The
    // third argument is the count last set on node 1, the unread inbox count.
    if (folder > 0)
        m_status.showStatus(ShellTexts::statusText(folder, m_model->rowCount(), m_tree->count(1)));
}

void MessageArea::showRowInPreview(int row, bool afterLoad)
{
    const std::optional<FolderRow> data = m_model->rowAt(row);
    // A row the model has no data for leaves the preview unchanged.
    if (!data)
        return;
    const int folder = m_model->folder();
    m_preview->showRow(folder, *data, FolderModel::rowIcon(folder, *data), afterLoad);
}

int MessageArea::shownFolder() const
{
    return m_list->tag().toInt();
}

int MessageArea::addMessageRow(qint64 id)
{
    const int row = m_model->addRow(id);
    // A negative result from the model is passed back without touching the selection or the
    // status.
    if (row < 0)
        return row;
    // The new row is selected and previewed only when it is the list's first row or the queue is
    // on view; otherwise the current selection stays.
    if (m_model->rowCount() == 1 || shownFolder() == FolderQuery::Queue) {
        m_loading = true;
        m_list->selectSingleRow(0);
        m_loading = false;
        showRowInPreview(0, true);
    }
    setFolderStatus();
    return row;
}

void MessageArea::refreshMessageRow(qint64 id)
{
    m_model->refreshRow(id);
}

void MessageArea::removeMessageRow(qint64 id)
{
    m_model->removeId(id);
    setFolderStatus();
}

void MessageArea::removeMessageRows(const QList<qint64> &ids)
{
    m_model->removeIds(ids);
    setFolderStatus();
}

void MessageArea::showMessageRow(int row)
{
    // Any out-of-range row, including -1, leaves the preview empty instead of showing stale
    // content.
    if (row < 0 || row >= m_model->rowCount()) {
        m_preview->clear();
        return;
    }
    m_loading = true;
    m_list->selectSingleRow(row);
    m_loading = false;
    showRowInPreview(row, false);
}

void MessageArea::showCounts(const MessageStore::FolderCounts &counts)
{
    m_tree->setCount(1, counts.unreadInbox);
    m_tree->setCount(2, counts.pending);
    m_tree->setCount(3, counts.queue);
}

void MessageArea::showCountsOfAll()
{
    // Uses no filter, so every operator's messages are counted, unlike the session filter used
    // below.
    showCounts(MessageStore(m_context.db).folderCounts(ListFilter::none()));
}

void MessageArea::recountFolders()
{
    showCounts(MessageStore(m_context.db).folderCounts(m_context.session->listFilter()));
    // Unlike refreshFolderCounts, this refreshes the status summary and never reloads the list.
    setFolderStatus();
}

void MessageArea::refreshFolderCounts()
{
    showFolderCounts(MessageStore(m_context.db).folderCounts(m_context.session->listFilter()));
}

void MessageArea::showFolderCounts(const MessageStore::FolderCounts &counts)
{
    m_tree->setCount(1, counts.unreadInbox);
    // Node 1's result is ignored: only a change on the pending or queue node reloads the list, and
    // only when that folder is on view.
    const bool pendingChanged = m_tree->setCount(2, counts.pending);
    const bool queueChanged = m_tree->setCount(3, counts.queue);
    const int shown = shownFolder();
    if ((shown == FolderQuery::Pending && pendingChanged) || (shown == FolderQuery::Queue && queueChanged))
        Load_SMS(shown);
}

void MessageArea::clearAll()
{
    m_tree->clearFolder();
    m_model->clear();
    // The empty tag makes shownFolder return 0, so later status updates do nothing until a folder
    // loads again.
    m_list->setTag(QString());
    m_contacts->clear();
    m_preview->clear();
    m_status.showFolderName(QString());
}
