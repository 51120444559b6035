/*
 * Builds and runs the recipient part of the message editor: a number box and tool buttons over a
 * sortable table of the draft's RecipientList, with a context menu that shares the import/export
 * submenu. The table shows the list through RecipientSortModel, so every action on selected rows
 * first maps view rows to source rows through selectedRows. Each action that changes the list sets
 * the draft's DataUpdate flag. Windows of other subsystems are reached through ShellContext hooks
 * and give a "not provided" prompt when the hook is null. Imports and exports do their file work
 * inside BackgroundWork with a cancel flag, and the prepared import joins the list only after that
 * work returns.
 */
#include "RecipientPane.h"

#include "Frm_link.h"
#include "RecipientSortModel.h"
#include "core/base/PrintGrid.h"
#include "core/compose/DraftTable.h"
#include "core/compose/EditorDraft.h"
#include "core/compose/RecipientFiles.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/ContextMenuKeys.h"
#include "gui/shell/NumbersHook.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shown whenever a ShellContext hook that an action needs is null.
const QString NotProvidedText = QStringLiteral("该功能尚未提供");
}

RecipientPane::RecipientPane(
    ShellContext &context, EditorDraft &draft, std::function<QString()> content, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_draft(draft)
    , m_content(std::move(content))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *numberRow = new QHBoxLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("SMScode"));
    // Taken as written: the number rule decides, so "abc123" is never quietly 123.
    m_code->setMaxLength(RecipientList::NumberFieldChars);
    m_add = toolButton(QStringLiteral("ComADD"), QStringLiteral("添加"));
    // Off until the box has text; the textChanged handler below keeps it in step.
    m_add->setEnabled(false);
    auto *del = toolButton(QStringLiteral("ComDel"), QStringLiteral("删除"));
    auto *addRecipients = toolButton(QStringLiteral("ADDrecipients"), QStringLiteral("添加收件人(&N)"));
    auto *book
        = toolButton(QStringLiteral("VsN_Link_Data"), QStringLiteral("通信簿"), QStringLiteral("导入联系人资料"));
    auto *generate = toolButton(QStringLiteral("VsN_Create_Number"), QStringLiteral("批量生成"));
    auto *filter = toolButton(QStringLiteral("VsN_Leach_Data"), QStringLiteral("筛选过滤"));
    auto *location = toolButton(QStringLiteral("VsN_Of_Adress"), QStringLiteral("开户地"));
    auto *inOut = toolButton(QStringLiteral("VsN_In_Data"), QStringLiteral("导入/出"));
    auto *print = toolButton(QStringLiteral("VsN_Print_data"), QStringLiteral("打印"));
    // An 11-character entry is coloured blue; any other length clears the style sheet.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_add->setEnabled(!t.isEmpty());
        m_code->setStyleSheet(t.size() == 11 ? QStringLiteral("color: blue") : QString());
    });
    // Return in the box adds the number the same way the button does.
    connect(m_code, &QLineEdit::returnPressed, this, &RecipientPane::ComADD_Click);
    connect(m_add, &QToolButton::clicked, this, &RecipientPane::ComADD_Click);
    connect(del, &QToolButton::clicked, this, &RecipientPane::removeSelected);
    connect(book, &QToolButton::clicked, this, &RecipientPane::pickFromAddressBook);
    connect(addRecipients, &QToolButton::clicked, this, &RecipientPane::addRecipient);
    connect(generate, &QToolButton::clicked, this, &RecipientPane::generateNumbers);
    connect(filter, &QToolButton::clicked, this, &RecipientPane::filterNumbers);
    connect(location, &QToolButton::clicked, this, &RecipientPane::locateNumber);
    // Filter and print need at least one recipient; updateButtons switches them by the list's
    // count.
    m_needRows = { filter, print };
    connect(print, &QToolButton::clicked, this, &RecipientPane::printList);
    numberRow->addWidget(m_code);
    for (QToolButton *b : { m_add, del, addRecipients, book, generate, filter, location, inOut, print })
        numberRow->addWidget(b);
    layout->addLayout(numberRow);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_sorted = new RecipientSortModel(this);
    // The source model is the draft's list itself, so rows changed by dialogs or hooks through
    // recipients() reach the table through the proxy.
    m_sorted->setSourceModel(&recipients());
    m_list->setModel(m_sorted);
    m_list->setSortingEnabled(true);
    // Column -1 leaves the rows in the list's own order until the operator clicks a header.
    m_list->sortByColumn(-1, Qt::AscendingOrder);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; changes go through the recipient dialog.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the window's next control; the arrow keys move inside it.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Delivery reports read best beside the send time.
    m_list->horizontalHeader()->moveSection(RecipientList::Report, RecipientList::Personal);
    // The filter takes Delete and Return on the table; see eventFilter.
    m_list->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    ContextMenuKeys::install(m_list);
    // The clicked index is not passed on: Frm_link takes the view's current row, which the
    // double-click has just set.
    connect(m_list, &QTableView::doubleClicked, this, &RecipientPane::changeRecipient);
    layout->addWidget(m_list, 1);

    // The list's menu; the import/export part is also the button's menu.
    auto *files = new QMenu(QStringLiteral("导入/导出"), this);
    QMenu *in = files->addMenu(QStringLiteral("导入(&I) "));
    connect(in->addAction(QStringLiteral("Excel 文件(&E)...")), &QAction::triggered, this, &RecipientPane::importXlsx);
    connect(
        in->addAction(QStringLiteral("TXT 文本文件(&T)...")), &QAction::triggered, this, &RecipientPane::importText);
    QMenu *out = files->addMenu(QStringLiteral("导出(&O) "));
    connect(out->addAction(QStringLiteral("Excel 文件(&E)...")), &QAction::triggered, this, &RecipientPane::exportXlsx);
    connect(
        out->addAction(QStringLiteral("TXT 文本文件(&T)...")), &QAction::triggered, this, &RecipientPane::exportText);
    // The same submenu object is added to the list menu in buildMenu, so both menus share its
    // actions.
    inOut->setMenu(files);
    inOut->setPopupMode(QToolButton::InstantPopup);
    buildMenu(files);
    connect(&recipients(), &RecipientList::countersChanged, this, &RecipientPane::updateButtons);
}

QToolButton *RecipientPane::toolButton(const QString &name, const QString &text, const QString &tip)
{
    return textButton(this, name, text, tip);
}

// Static so other bars of the editor can build matching buttons; an empty tip falls back to the
// text.
QToolButton *RecipientPane::textButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void RecipientPane::buildMenu(QMenu *files)
{
    // The table's context menu; `files` is the import/export submenu already attached to the
    // button.
    m_listMenu = new QMenu(this);
    connect(m_listMenu->addAction(QStringLiteral("添加收件人(&N)...")), &QAction::triggered, this,
        &RecipientPane::addRecipient);
    connect(m_listMenu->addAction(QStringLiteral("编辑收件人(&E)...")), &QAction::triggered, this,
        &RecipientPane::changeRecipient);
    connect(m_listMenu->addAction(QStringLiteral("删除收件人(&D)")), &QAction::triggered, this,
        &RecipientPane::removeSelected);
    m_listMenu->addSeparator();
    connect(m_listMenu->addAction(QStringLiteral("通信簿(&T)...")), &QAction::triggered, this,
        &RecipientPane::pickFromAddressBook);
    connect(m_listMenu->addAction(QStringLiteral("批量生成号码(&U)...")), &QAction::triggered, this,
        &RecipientPane::generateNumbers);
    connect(m_listMenu->addAction(QStringLiteral("筛选过滤号码(&F)...")), &QAction::triggered, this,
        &RecipientPane::filterNumbers);
    m_listMenu->addSeparator();
    m_listMenu->addMenu(files);
    connect(m_listMenu->addAction(QStringLiteral("打印(&P)...")), &QAction::triggered, this, &RecipientPane::printList);
    m_listMenu->addSeparator();
    connect(m_listMenu->addAction(QStringLiteral("检查“发件人”号码开户地(&K)...")), &QAction::triggered, this,
        &RecipientPane::locateNumber);
    m_listMenu->addSeparator();
    QAction *unsent = m_listMenu->addAction(QStringLiteral("设置为未发(&W)"));
    unsent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(unsent, &QAction::triggered, this, [this] { setSelectedState(RecipientList::Waiting); });
    connect(m_listMenu->addAction(QStringLiteral("设置为已发(&L)")), &QAction::triggered, this,
        [this] { setSelectedState(RecipientList::Sent); });
    m_listMenu->addSeparator();
    QAction *all = m_listMenu->addAction(QStringLiteral("全部选定(&A)"));
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(all, &QAction::triggered, m_list, &QTableView::selectAll);
    QAction *invert = m_listMenu->addAction(QStringLiteral("反向选定(&I)"));
    invert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(invert, &QAction::triggered, this, [this] {
        QItemSelectionModel *s = m_list->selectionModel();
        // One range from the first to the last cell, toggled, flips every row: with rows 0 to 4
        // and rows 1 and 2 selected, rows 0, 3 and 4 end up selected.
        const QItemSelection whole(
            m_sorted->index(0, 0), m_sorted->index(m_sorted->rowCount() - 1, m_sorted->columnCount() - 1));
        s->select(whole, QItemSelectionModel::Toggle);
    });
    // The three shortcuts are added to the table itself with a widget-with-children context, so
    // they fire while the table has focus, not only while the menu is open.
    for (QAction *a : { unsent, all, invert }) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(a);
    }
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { m_listMenu->popup(m_list->viewport()->mapToGlobal(at)); });
}

RecipientList &RecipientPane::recipients() const
{
    // The list belongs to the draft; the pane reaches it through m_draft each time.
    return m_draft.recipients();
}

void RecipientPane::updateButtons()
{
    // Only the buttons gathered in m_needRows are touched; each is on exactly when the count is
    // above zero.
    for (QToolButton *b : std::as_const(m_needRows))
        b->setEnabled(recipients().count() > 0);
}

void RecipientPane::showColumns(bool reports)
{
    // Reply columns are hidden again on every call; showReplyColumns reveals them afterwards.
    m_list->setColumnHidden(RecipientList::ReplyTime, true);
    m_list->setColumnHidden(RecipientList::ReplyText, true);
    m_list->setColumnHidden(RecipientList::Report, !reports);
    // The report column is sized to its contents only when it is shown.
    if (reports)
        m_list->resizeColumnToContents(RecipientList::Report);
    updateButtons();
}

void RecipientPane::showReplyColumns()
{
    m_list->setColumnHidden(RecipientList::ReplyTime, false);
    m_list->setColumnHidden(RecipientList::ReplyText, false);
}

bool RecipientPane::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the table are taken; every other event goes to the base filter.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            removeSelected();
            // Returning true consumes the key so the table does not handle it as well.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            changeRecipient();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Adding and changing

void RecipientPane::ComADD_Click()
{
    // Trimmed before the lookup; an empty number gets no name lookup and is refused by addTyped as
    // Empty.
    const QString number = m_code->text().trimmed();
    const QString name = number.isEmpty() ? QString() : DraftTable(m_context.db).contactName(number);
    // addTyped decides emptiness and duplicates; a refused number stays in the box so it can be
    // corrected.
    switch (recipients().addTyped(number, name)) {
    case RecipientList::AddResult::Empty:
        m_context.prompt->information(this, QStringLiteral("号码不可为空！"));
        return;
    case RecipientList::AddResult::Duplicate:
        m_context.prompt->information(this, QStringLiteral("联系号码有重复！"));
        return;
    case RecipientList::AddResult::Added:
        break;
    }
    m_draft.DataUpdate = true;
    // Selecting the whole text lets the next number typed replace it.
    m_code->selectAll();
}

void RecipientPane::addNumbers(const QStringList &numbers)
{
    for (const QString &number : numbers) {
        // Each number goes through the box and ComADD_Click, so every empty or duplicate one
        // raises its own prompt.
        m_code->setText(number);
        ComADD_Click();
    }
    // Cleared after the loop, also when `numbers` is empty.
    m_code->clear();
}

void RecipientPane::addRecipient()
{
    // Frm_link gets the table view so it can take its current row and move its selection through
    // the proxy.
    Frm_link dialog(m_context, recipients(), m_list, window());
    // The dialog stays open across several recipients; each change it reports marks the draft.
    connect(&dialog, &Frm_link::recipientsChanged, this, [this] { m_draft.DataUpdate = true; });
    dialog.startAdd();
    dialog.exec();
}

void RecipientPane::changeRecipient()
{
    Frm_link dialog(m_context, recipients(), m_list, window());
    connect(&dialog, &Frm_link::recipientsChanged, this, [this] { m_draft.DataUpdate = true; });
    // No current row means no dialog is shown.
    if (dialog.startChange())
        dialog.exec();
}

void RecipientPane::changeThrough(const std::function<void()> &run)
{
    // Only a change in the row count is noticed, so a hook that leaves the count the same, for
    // instance by only editing rows, does not mark the draft.
    const int before = recipients().count();
    run();
    if (recipients().count() != before)
        m_draft.DataUpdate = true;
}

void RecipientPane::generateNumbers()
{
    // `return notProvided();` returns the void call's result, ending here when there are no number
    // tools.
    if (!m_context.numbers)
        return notProvided();
    changeThrough([this] { m_context.numbers->generateNumbers(window(), recipients()); });
}

void RecipientPane::filterNumbers()
{
    if (!m_context.numbers)
        return notProvided();
    changeThrough([this] { m_context.numbers->filterNumbers(window(), recipients()); });
}

void RecipientPane::pickFromAddressBook()
{
    if (!m_context.contacts)
        return notProvided();
    changeThrough([this] { m_context.contacts->pickRecipients(window(), recipients()); });
}

void RecipientPane::locateNumber()
{
    if (!m_context.numbers)
        return notProvided();
    // The number typed in the box, else the selected recipient's.
    QString number = m_code->text().trimmed();
    const QList<int> rows = selectedRows();
    if (number.isEmpty() && !rows.isEmpty())
        number = recipients().at(rows.first()).number;
    m_context.numbers->locateNumber(window(), number);
}

void RecipientPane::notProvided()
{
    m_context.prompt->information(window(), NotProvidedText);
}

QList<int> RecipientPane::selectedRows() const
{
    QList<int> rows;
    // Proxy rows are mapped to source rows because the table may be sorted; the result follows the
    // selection model's order, not the sorted order.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.append(m_sorted->mapToSource(index).row());
    return rows;
}

void RecipientPane::removeSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Source indices go to the list all at once, in selection order.
    recipients().remove(rows);
    m_draft.DataUpdate = true;
}

void RecipientPane::setSelectedState(int state)
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // `state` is an int so the menu lambdas can pass it; it is cast back to the list's state here.
    recipients().setState(rows, RecipientList::State(state));
    m_draft.DataUpdate = true;
}

// ---------------------------------------------------------------------------------------------
// Files and printing

void RecipientPane::importFile(bool xlsx)
{
    QWidget *editor = window();
    const QString file = m_context.prompt->openFile(editor, QStringLiteral("导入收件人"), QString(),
        xlsx ? QStringLiteral("Excel 文件 (*.xlsx)") : QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    // An empty file name means the operator closed the dialog without a file.
    if (file.isEmpty())
        return;
    // The rows are read and made ready for the list away from the window's thread.
    RecipientFiles::Import result;
    RecipientList::Prepared prepared;
    // When run returns false the import ends here, and the list is untouched because takePrepared
    // never runs.
    if (!BackgroundWork::run(editor, QStringLiteral("请稍候，正在导入资料中……"), [&](const CancelFlag *cancel) {
            result = xlsx ? RecipientFiles::readXlsx(file, cancel) : RecipientFiles::readText(file, cancel);
            // Rows are prepared only when reading succeeded; prepareAppend takes them by move, so
            // result.rows is not used afterwards.
            if (result.error.isEmpty())
                prepared = recipients().prepareAppend(std::move(result.rows));
        }))
        return;
    if (!result.error.isEmpty()) {
        m_context.prompt->warning(editor, result.error);
        return;
    }
    // The counts are read before `prepared` is moved into takePrepared.
    const int repeated = prepared.repeated;
    const int invalid = prepared.invalid;
    // takePrepared returns how many rows joined the list; only more than zero marks the draft.
    const int added = recipients().takePrepared(std::move(prepared));
    if (added > 0)
        m_draft.DataUpdate = true;
    // With 10 added, 2 invalid and 1 repeated, the text reads 导入号码：10 个，其中号码无效：2 个，去掉重复号码：1 个; a
    // zero count leaves its part out.
    QString text = QStringLiteral("成功从 “%1”导入资料").arg(file);
    text += QStringLiteral("\r\n导入号码：%1 个").arg(added);
    if (invalid > 0)
        text += QStringLiteral("，其中号码无效：%1 个").arg(invalid);
    if (repeated > 0)
        text += QStringLiteral("，去掉重复号码：%1 个").arg(repeated);
    if (result.skipped > 0)
        text += QStringLiteral("，跳过不是号码的行：%1 行").arg(result.skipped);
    m_context.prompt->message(editor, text, Prompt::Icon::Information, QStringLiteral("导入成功"));
}

void RecipientPane::exportFile(bool xlsx)
{
    QWidget *editor = window();
    // An empty list is refused before any file dialog opens.
    if (recipients().count() == 0) {
        m_context.prompt->message(
            editor, QStringLiteral("收件人不得为空！"), Prompt::Icon::Information, QStringLiteral("无导出资料"));
        return;
    }
    const QString caption = QStringLiteral("导出收件人");
    const QString file = xlsx
        ? m_context.prompt->saveWorkbook(editor, caption)
        : m_context.prompt->saveFile(editor, caption, QString(), QStringLiteral("文本文件 (*.txt)"));
    if (file.isEmpty())
        return;
    // The message text and the row list are taken as values here, on the window's thread; the
    // background lambda works only on these.
    const QString content = m_content();
    const QList<RecipientList::Row> rows = recipients().rows();
    QString error;
    if (!BackgroundWork::runRows(editor, QStringLiteral("正在导出EXCEL中…………"), rows.size(),
            [&](const CancelFlag *cancel, std::atomic<qint64> &) {
                error = xlsx ? RecipientFiles::writeXlsx(file, content, rows, cancel)
                             : RecipientFiles::writeText(file, content, rows, cancel);
            }))
        return;
    // The writers report failure through a non-empty error string.
    if (!error.isEmpty()) {
        m_context.prompt->warning(editor, error);
        return;
    }
    m_context.prompt->message(
        editor, QStringLiteral("成功导出到 “%1”").arg(file), Prompt::Icon::Information, QStringLiteral("导出成功"));
}

void RecipientPane::importText()
{
    importFile(false);
}

void RecipientPane::importXlsx()
{
    importFile(true);
}

void RecipientPane::exportText()
{
    exportFile(false);
}

void RecipientPane::exportXlsx()
{
    exportFile(true);
}

void RecipientPane::printList()
{
    const RecipientList &list = recipients();
    // Nothing is printed for an empty list.
    if (list.count() == 0)
        return;
    PrintGrid grid;
    grid.setSize(5, 1);
    // The header row takes the list's first five header texts; the Personal column is twice the
    // width of the others, 3600 against 1800.
    for (int c = 0; c < 5; ++c) {
        grid.setText(0, c, list.headerData(c, Qt::Horizontal).toString());
        grid.setColumnWidth(c, c == RecipientList::Personal ? 3600 : 1800);
    }
    for (const RecipientList::Row &r : list.rows())
        grid.appendRow({ r.name, r.number, RecipientList::stateText(r.state), r.sendTime, r.personal });
    PrintPreview preview;
    preview.newJob();
    preview.setGrid(grid);
    preview.setTitle(QStringLiteral("短信息群发广告"));
    preview.setBodyFont();
    const OperatorSession *s = m_context.session;
    // Without a session the header line gets an empty unit name and user name.
    preview.setHeader(PrintPreview::headerLine(s ? s->Unit_Name : QString(), s ? s->User_Name : QString()));
    preview.setFooter();
    QWidget *editor = window();
    // The editor is hidden while the preview runs over the editor's parent, and shown again once
    // showPreview returns.
    editor->hide();
    preview.showPreview(editor->parentWidget());
    editor->show();
}
