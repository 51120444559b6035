/*
 * Runs the address book window: a directory tree, a sortable contact table, a search bar, a status
 * bar, and in picker mode a recipient list. The ContactListModel holds the rows, and
 * ContactIconModel sits over it as what the table shows; row numbers from the view are used
 * directly as model rows. Menus, directory pane, search bar and hand-offs are separate helpers
 * that call back into the public slots here. Mode decides what activating a row does: edit it,
 * toggle it in the recipient list, or return it as a memo pick. Each change to contacts ends in
 * contactsChanged, which asks the shell to rebuild its contact tree.
 */
#include "Frm_TXB.h"

#include "AddressBookMenus.h"
#include "ContactHandOffs.h"
#include "ContactIconModel.h"
#include "ContactSearchBar.h"
#include "ContactTransfer.h"
#include "DirectoryActions.h"
#include "DirectoryPane.h"
#include "Frm_Link_info.h"
#include "RecipientPickFrame.h"
#include "core/contacts/ContactListModel.h"
#include "core/contacts/ContactRemoval.h"
#include "core/contacts/ContactTables.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/ContextMenuKeys.h"
#include "gui/shell/MessageEditorHook.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ScreenRoom.h"
#include "gui/shell/ShellContext.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString InfoTitle = QStringLiteral("信息提示");

} // namespace

Frm_TXB::Frm_TXB(ShellContext &context, Mode mode, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowMinimizeButtonHint)
    , m_context(context)
    , m_mode(mode)
    , m_handOffs(std::make_unique<ContactHandOffs>(context, this))
{
    setObjectName(QStringLiteral("Frm_TXB"));
    setWindowTitle(QStringLiteral("通信簿"));
    m_model = new ContactListModel(m_context.db, this);
    // With no session the model is given operator 0.
    m_model->setOperator(m_context.session ? m_context.session->User_ID : 0);
    // Picker mode is passed on to the model, which tracks which contacts are in the recipient list
    // through isInList.
    m_model->setPicker(m_mode == Mode::RecipientPicker);
    m_icons = new ContactIconModel(this);
    m_icons->setSourceModel(m_model);

    // The wait cursor covers building the window and the first fill of the tree, which reads from
    // the database.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    buildWindow();
    m_dirs->fill(ContactTables::RootId);
    showHint(Ready);
    QApplication::restoreOverrideCursor();

    ScreenRoom::resizeWithin(this, QSize(960, 600));
    // The picker opens maximized with its search bar already showing and the find button checked
    // to match.
    if (m_mode == Mode::RecipientPicker) {
        m_searchBar->setVisible(true);
        m_menus->findButton()->setChecked(true);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

Frm_TXB::~Frm_TXB() = default;

// The hook is kept here for the contact editors opened later and handed on to the hand-off helper
// as well.
void Frm_TXB::setEditorHook(MessageEditorHook *editor)
{
    m_editor = editor;
    m_handOffs->setEditorHook(editor);
}

// --- Building ----------------------------------------------------------------------------------

void Frm_TXB::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menus are built before the search bar and the directory pane, which take their find
    // button and tree menu from it.
    m_menus = new AddressBookMenus(m_context, *this);
    layout->addWidget(m_menus->build());
    m_searchBar = new ContactSearchBar(*m_context.prompt, this);
    m_searchBar->setVisible(false);
    connect(m_searchBar, &ContactSearchBar::queryChosen, this, &Frm_TXB::load);
    connect(m_searchBar, &ContactSearchBar::allRequested, this, &Frm_TXB::allRecords);
    layout->addWidget(m_searchBar);
    layout->addWidget(m_searchBar->letterBar());

    m_dirs = new DirectoryPane(m_context, this, this);
    m_dirs->setMenu(m_menus->treeMenu());
    // Choosing a directory loads that directory's contacts, through the same load() as a search.
    connect(m_dirs, &DirectoryPane::directoryChosen, this, [this](qint64 id) { load(ContactQuery::inDirectory(id)); });
    connect(m_dirs, &DirectoryPane::hint, this, &Frm_TXB::showHint);
    // A directory change is reported like a contact change, so the shell rebuilds its contact
    // tree.
    connect(m_dirs, &DirectoryPane::directoriesChanged, this, &Frm_TXB::contactsChanged);
    // After a directory delete, directoryDeleted empties the list instead of reading it again.
    connect(m_dirs, &DirectoryPane::contactsRemoved, this, &Frm_TXB::directoryDeleted);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(m_icons);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    // Widths for the first nine columns, in column order.
    static constexpr int widths[] = { 26, 120, 80, 70, 140, 100, 100, 110, 150 };
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the keyboard open the context menu as well. The event filter is installed after this
    // and handles Enter and Delete in the table.
    ContextMenuKeys::install(m_list);
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::clicked, this, &Frm_TXB::rowClicked);
    connect(m_list, &QTableView::doubleClicked, this, &Frm_TXB::rowActivated);
    // Only the normal mode has a context menu; in the picker and memo modes a right click does
    // nothing.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_mode == Mode::Normal)
            m_menus->listMenu()->exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Each header sorts descending first, then alternates.
        const Qt::SortOrder order = column == m_lastSortColumn && m_lastSortOrder == Qt::DescendingOrder
            ? Qt::AscendingOrder
            : Qt::DescendingOrder;
        m_lastSortColumn = column;
        m_lastSortOrder = order;
        m_model->sort(column, order);
        m_list->horizontalHeader()->setSortIndicatorShown(true);
        m_list->horizontalHeader()->setSortIndicator(column, order);
    });

    auto *right = new QWidget(this);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_list, 1);
    // The pick frame works on the same model as the table, so its add(row) takes table rows.
    m_pickFrame = new RecipientPickFrame(*m_model, this);
    m_pickFrame->setVisible(m_mode == Mode::RecipientPicker);
    connect(m_pickFrame, &RecipientPickFrame::addRequested, this, &Frm_TXB::addToRecipients);
    connect(m_pickFrame, &RecipientPickFrame::removeRequested, this, &Frm_TXB::removeFromRecipients);
    connect(m_pickFrame, &RecipientPickFrame::handOverRequested, this, &Frm_TXB::importToRecipients);
    rightLayout->addWidget(m_pickFrame);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_dirs);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 220, 740 });
    layout->addWidget(splitter, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("PersonnelZTL"));
    status->setSizeGripEnabled(false);
    // Three labels: panel 1 stretches and carries hints, panel 2 is left unused here, and panel 3
    // shows the row count.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(status);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        status->addWidget(panel, i == 0 ? 1 : 0);
        m_panels << panel;
    }
    m_panels.at(1)->setMinimumWidth(60);
    m_panels.at(2)->setMinimumWidth(90);
    layout->addWidget(status);
}

// --- Tree and list -----------------------------------------------------------------------------

QTreeWidget *Frm_TXB::TreeView1() const
{
    return m_dirs->tree();
}

QTreeWidget *Frm_TXB::ListView2() const
{
    return m_pickFrame->list();
}

void Frm_TXB::rowClicked(const QModelIndex &index)
{
    // The contact's directory becomes the tree's current node: what add and edit work with.
    if (QTreeWidgetItem *item = m_dirs->item(m_model->rowAt(index.row()).directory)) {
        m_dirs->tree()->setCurrentItem(item);
        m_dirs->tree()->scrollToItem(item);
    }
}

void Frm_TXB::rowActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // What a double click or Enter does depends on the mode.
    switch (m_mode) {
    case Mode::Normal:
        VsN_Edit_data_Click();
        break;
    case Mode::RecipientPicker: {
        const ContactListModel::Row row = m_model->rowAt(index.row());
        // Toggles the contact: one already in the recipient list leaves it, and one without a
        // mobile number is refused with a warning.
        if (m_model->isInList(row.id))
            m_pickFrame->remove(row.id);
        else if (row.cells.at(ContactListModel::MobileColumn).trimmed().isEmpty())
            m_context.prompt->message(
                this, QStringLiteral("抱歉！您所选择的联系人没有手机号码。"), Prompt::Icon::Warning, InfoTitle);
        else
            m_pickFrame->add(index.row());
        m_pickFrame->updateCount();
        break;
    }
    case Mode::MemoName:
    case Mode::MemoNumber:
        pickForMemo(index.row());
        break;
    }
}

void Frm_TXB::load(const ContactQuery &query)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->load(query);
    // A new result set is unsorted, so the next header click starts again at descending.
    m_lastSortColumn = -1;
    m_list->horizontalHeader()->setSortIndicatorShown(false);
    QApplication::restoreOverrideCursor();
    updateCount();
}

// Re-reads the model's current rows without changing the query.
void Frm_TXB::FindUNIT()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->reload();
    QApplication::restoreOverrideCursor();
    updateCount();
}

void Frm_TXB::updateCount()
{
    // Panel 3 shows how many rows the list holds.
    m_panels.at(2)->setText(QString::number(m_model->rowCount()));
}

void Frm_TXB::showHint(const QString &text)
{
    m_panels.at(0)->setText(text);
}

QString Frm_TXB::statusText(int panel) const
{
    // Panels are counted from 1; any other number returns an empty string.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

QList<int> Frm_TXB::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted ascending, whatever order the selection model returns its rows in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Needs a current row that is also selected, not just focused; otherwise the operator is told to
// choose a contact.
bool Frm_TXB::focusedRowSelected()
{
    const QModelIndex current = m_list->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()
        || !m_list->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return false;
    }
    return true;
}

void Frm_TXB::selectRow(int row)
{
    // Out-of-range rows, including -1 from an empty list, are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Makes the row both current and the only selection, which is what focusedRowSelected and the
    // editor's stepping read.
    m_list->selectionModel()->setCurrentIndex(
        m_icons->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(m_icons->index(row, 0));
}

bool Frm_TXB::allowed(Right right)
{
    if (!m_context.session)
        return false;
    return RightCheck::allowed(*m_context.session, *m_context.prompt, this, right);
}

// --- Search ------------------------------------------------------------------------------------

void Frm_TXB::Vs_lookup_Click()
{
    const bool on = !m_searchBar->isVisible();
    m_searchBar->setVisible(on);
    m_menus->findButton()->setChecked(on);
    if (on)
        m_searchBar->textBox()->setFocus();
}

void Frm_TXB::search()
{
    m_searchBar->search();
}

void Frm_TXB::searchAsTyped()
{
    m_searchBar->searchAsTyped();
}

void Frm_TXB::allRecords()
{
    m_searchBar->stopTyping();
    load(ContactQuery::everything());
}

void Frm_TXB::searchLetter(int letter)
{
    m_searchBar->searchLetter(letter);
}

void Frm_TXB::selectAll()
{
    if (m_model->rowCount() > 0)
        m_list->selectAll();
}

void Frm_TXB::invertSelection()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // One selection covering every cell. Toggle flips each cell, so selected rows become
    // unselected and the rest become selected.
    const QItemSelection all(m_icons->index(0, 0), m_icons->index(rows - 1, ContactListModel::ColumnCount - 1));
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// --- Contacts ----------------------------------------------------------------------------------

void Frm_TXB::addContact()
{
    if (!allowed(Right::Linker_Add_OR))
        return;
    // A stack dialog: exec() below blocks until it closes, and contactSaved reaches this window
    // while it is open.
    Frm_Link_info editor(m_context, this);
    editor.setMessageEditor(m_editor);
    connect(&editor, &Frm_Link_info::contactSaved, this, &Frm_TXB::contactSaved);
    // The new contact goes into the tree's current directory, which rowClicked moves to the
    // clicked contact's directory.
    editor.startAdd(m_dirs->currentId(), m_dirs->currentName());
    // Stepping between contacts does not apply to a new one.
    editor.setNeighbours(false, false);
    editor.exec();
}

void Frm_TXB::VsN_Edit_data_Click()
{
    if (!allowed(Right::Linker_OR))
        return;
    const QModelIndex current = m_list->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()
        || !m_list->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    // Passes the row as well as the ID, so the editor knows whether there are neighbours to step
    // to.
    openEditor(m_model->idAt(current.row()), current.row());
}

void Frm_TXB::openEditor(qint64 contactId, int row)
{
    Frm_Link_info editor(m_context, this);
    editor.setMessageEditor(m_editor);
    connect(&editor, &Frm_Link_info::contactSaved, this, &Frm_TXB::contactSaved);
    // Steps from the table's current row, not from the row first opened. selectRow moves the
    // current row, so repeated steps keep advancing. The lambda refers to the stack editor, which
    // outlives it only during exec().
    const auto step = [this, &editor](int delta) {
        const int next = m_list->currentIndex().row() + delta;
        if (next < 0 || next >= m_model->rowCount())
            return;
        selectRow(next);
        // Neighbours are set again only when the next contact could be loaded.
        if (editor.startEdit(m_model->idAt(next)))
            editor.setNeighbours(next > 0, next < m_model->rowCount() - 1);
    };
    connect(&editor, &Frm_Link_info::previousRequested, this, [step] { step(-1); });
    connect(&editor, &Frm_Link_info::nextRequested, this, [step] { step(1); });
    // When the contact cannot be loaded, its row is refreshed and the editor never opens.
    if (!editor.startEdit(contactId)) {
        // Deleted meanwhile, by another operator or program.
        m_model->refreshRow(contactId);
        updateCount();
        return;
    }
    // For example, row 0 of 5 gives no previous and a next; row 4 gives a previous and no next.
    editor.setNeighbours(row > 0, row < m_model->rowCount() - 1);
    editor.exec();
}

void Frm_TXB::contactSaved(qint64 id, bool added)
{
    // Added contacts are appended and selected. Edited ones have only their row refreshed, so the
    // list keeps its order.
    if (added) {
        // Shown at the end of the list even while a search it does not meet is shown.
        m_model->appendId(id);
        updateCount();
        selectRow(m_model->rowOfId(id));
    } else {
        m_model->refreshRow(id);
        updateCount();
    }
    contactsChanged();
}

void Frm_TXB::directoryDeleted()
{
    // The list may have shown the deleted directory's contacts: it is emptied, not read again.
    m_model->clear();
    updateCount();
    showHint(DataSavedText);
}

void Frm_TXB::contactsChanged()
{
    // Without a contacts hook nothing is rebuilt.
    if (m_context.contacts)
        m_context.contacts->rebuildContactTree();
}

void Frm_TXB::deleteContacts()
{
    if (!allowed(Right::Linker_OR))
        return;
    const QList<int> rows = selectedRows();
    // A selection is enough here; unlike editing, the current row does not have to be selected.
    if (m_model->rowCount() == 0 || rows.isEmpty()) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    if (!m_context.prompt->ask(this, QStringLiteral("确定要删除所选择的记录吗？")))
        return;
    QList<qint64> ids;
    // IDs are collected from the highest selected row down to the lowest.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        ids << m_model->idAt(*it);
    const qint64 op = m_context.session->User_ID;
    ContactRemoval::Result removed;
    // The lambda writes `removed`, and the code reads it once writeRows has returned. When the
    // connection could not be opened, every contact counts as failed and the open error becomes
    // the reason.
    BackgroundWork::writeRows(this, QStringLiteral("请稍候，正在删除联系人中……"), ids.size(), m_context.db,
        m_context.folder, [&](QSqlDatabase db, const QString &openError) {
            if (db.isOpen())
                removed = ContactRemoval::remove(db, ids, op);
            else
                removed = { {}, int(ids.size()), openError };
        });
    const QList<qint64> &gone = removed.gone;
    const int failed = removed.failed;
    const QString &reason = removed.reason;
    // Only the rows the database actually removed leave the list; the failed ones stay.
    m_model->removeIds(gone);
    updateCount();
    if (!gone.isEmpty()) {
        // The row now where the first deleted row was, or the last row.
        selectRow(qMin(rows.first(), m_model->rowCount() - 1));
        contactsChanged();
    }
    if (failed > 0)
        m_context.prompt->error(
            this, QStringLiteral("有 %1 个联系人未能删除，仍留在列表中。\n%2").arg(failed).arg(reason).trimmed());
}

void Frm_TXB::moveContacts()
{
    if (!allowed(Right::Linker_OR))
        return;
    if (m_model->rowCount() == 0) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    const QModelIndex current = m_list->currentIndex();
    // When the focused row is not selected, nothing happens and no message is shown.
    if (!current.isValid() || !m_list->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return;
    QList<qint64> ids;
    for (int row : selectedRows())
        ids << m_model->idAt(row);
    DirectoryActions actions(m_context, this, DirectoryActions::Caller::AddressBook);
    const std::optional<DirectoryActions::Choice> target = actions.chooseDirectory(QStringLiteral("联系人记录移动"));
    if (!target)
        return;
    // moveContacts returns the IDs it moved. Those leave the list, because they now belong to
    // another directory; the rest stay, and the warning below counts them.
    const QList<qint64> moved = actions.moveContacts(ids, target->id);
    m_model->removeIds(moved);
    updateCount();
    if (!moved.isEmpty()) {
        contactsChanged();
        m_context.prompt->information(this, QStringLiteral("记录已成功地移至*%1*目录下").arg(target->name));
    }
    if (moved.size() < ids.size())
        m_context.prompt->warning(
            this, QStringLiteral("有 %1 个联系人未能移动，仍留在列表中。").arg(ids.size() - moved.size()));
}

// --- Directories -------------------------------------------------------------------------------

void Frm_TXB::addDirectory()
{
    m_dirs->addDirectory();
}

void Frm_TXB::renameDirectory()
{
    m_dirs->renameDirectory();
}

void Frm_TXB::deleteDirectory()
{
    m_dirs->deleteDirectory();
}

// --- Hand-offs ---------------------------------------------------------------------------------

void Frm_TXB::sendMessage()
{
    if (!allowed(Right::Send_Snote_OR) || !focusedRowSelected())
        return;
    const QList<int> rows = selectedRows();
    // Only a single selected contact is checked for a mobile number; a selection of several is
    // passed on unchecked.
    if (rows.size() == 1 && m_model->rowAt(rows.first()).cells.at(ContactListModel::MobileColumn).trimmed().isEmpty()) {
        m_context.prompt->information(this, QStringLiteral("不是有效的手机号码！"));
        return;
    }
    m_handOffs->sendMessage(chosenRows());
}

void Frm_TXB::sendEmail()
{
    if (!focusedRowSelected())
        return;
    m_handOffs->sendEmail(chosenRows());
}

void Frm_TXB::dial()
{
    // Uses the focused row even when it is not selected.
    if (m_model->rowCount() == 0 || !m_list->currentIndex().isValid()) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    m_handOffs->dial(m_model->idAt(m_list->currentIndex().row()));
}

void Frm_TXB::optOutList()
{
    m_handOffs->optOutList();
}

void Frm_TXB::numberLocation()
{
    const QModelIndex current = m_list->currentIndex();
    QString number;
    // With no selected focused row, the lookup is opened with an empty number.
    if (current.isValid() && m_list->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        number = m_model->rowAt(current.row()).cells.at(ContactListModel::MobileColumn);
    m_handOffs->locateNumber(number);
}

void Frm_TXB::printContacts()
{
    if (!allowed(Right::Linker_Print_OR))
        return;
    m_handOffs->printContacts();
}

QList<ContactListModel::Row> Frm_TXB::chosenRows() const
{
    QList<ContactListModel::Row> rows;
    for (int r : selectedRows())
        rows << m_model->rowAt(r);
    return rows;
}

void Frm_TXB::importCsv()
{
    if (!allowed(Right::Linker_In_OR))
        return;
    // After a successful import, the tree is filled again around the current directory, the list
    // is re-read and the shell's contact tree is rebuilt.
    if (ContactTransfer(m_context, this).importCsv(m_dirs->currentId())) {
        m_dirs->fill(m_dirs->currentId());
        FindUNIT();
        contactsChanged();
    }
}

void Frm_TXB::importDat()
{
    if (!allowed(Right::Linker_In_OR))
        return;
    if (ContactTransfer(m_context, this).importDat(m_dirs->currentId())) {
        m_dirs->fill(m_dirs->currentId());
        FindUNIT();
        contactsChanged();
    }
}

void Frm_TXB::exportContacts()
{
    if (!allowed(Right::Linker_Out_OR))
        return;
    // Every contact the operator sees, in table order, whatever the list shows.
    const QVector<qint64> ids = ContactQuery::everything().ids(m_context.db, m_context.session->User_ID);
    // Converts the QVector of IDs into the QList that exportXlsx takes.
    ContactTransfer(m_context, this).exportXlsx(QList<qint64>(ids.cbegin(), ids.cend()));
}

// --- Recipient picker and memo pick ------------------------------------------------------------

void Frm_TXB::addToRecipients()
{
    if (m_model->rowCount() == 0) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    const QList<int> rows = selectedRows();
    // Adds every selected row. The pick frame's add may skip some, for example rows already in the
    // list or ones it refuses.
    for (int row : rows)
        m_pickFrame->add(row);
    // The rows handed over are deselected; those skipped stay selected.
    for (int row : rows) {
        // For example, if rows 2, 4 and 7 are selected and row 4 was not taken, only row 4 stays
        // selected afterwards.
        if (m_model->isInList(m_model->idAt(row)))
            m_list->selectionModel()->select(
                m_icons->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    m_pickFrame->updateCount();
}

void Frm_TXB::removeFromRecipients()
{
    if (m_pickFrame->isEmpty()) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    m_pickFrame->removeSelected();
}

void Frm_TXB::importToRecipients()
{
    if (m_pickFrame->isEmpty()) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    // Copies the pick list before accept(), so the caller can read it once exec() returns.
    m_picked = m_pickFrame->picked();
    accept();
}

void Frm_TXB::pickForMemo(int row)
{
    const ContactListModel::Row contact = m_model->rowAt(row);
    // A row with ID 0 is ignored and the window stays open.
    if (contact.id == 0)
        return;
    m_memoPick = MemoPick { contact.id, contact.cells.at(ContactListModel::NameColumn),
        contact.cells.at(ContactListModel::MobileColumn) };
    accept();
}

// --- Events, help ------------------------------------------------------------------------------

bool Frm_TXB::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the table activates the current row in every mode; Delete deletes contacts only in
    // the normal mode.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            rowActivated(m_list->currentIndex());
            return true;
        }
        if (key->key() == Qt::Key_Delete && m_mode == Mode::Normal) {
            deleteContacts();
            return true;
        }
    }
    // Buttons show their hint in panel 1 while the pointer is over them; the edit and print
    // buttons leave theirs until another hint replaces it.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Only objects that carry a non-empty "hint" property take part; everything else is passed
        // on unchanged.
        const QString hint = watched->property("hint").toString();
        if (!hint.isEmpty()) {
            const QString name = watched->objectName();
            if (event->type() == QEvent::Enter)
                showHint(hint);
            else if (name != QLatin1String("VsN_Edit_data") && name != QLatin1String("VsN_Print_data"))
                showHint(Ready);
        }
    }
    // Every event, including the hint events above, still goes on to the base filter; only the key
    // presses handled above are consumed.
    return QDialog::eventFilter(watched, event);
}

void Frm_TXB::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the list and the search box, never to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Everything but Return and Enter gets QDialog's usual handling, such as Esc closing the
    // window.
    QDialog::keyPressEvent(event);
}
