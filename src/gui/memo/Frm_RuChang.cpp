/*
 * Main window for memos. One tree widget is filled from the MemoTable rows matching m_condition.
 * Three checkable view buttons switch between the pending filter, the past filter and the
 * calendar. In calendar view the list and the search bar are hidden, and export and print are
 * disabled. Add, edit, delete, export and print each pass a rights check first. Editing opens a
 * modal Frm_RuChangSW that calls back into this window. It uses currentId, moveCurrent,
 * currentIsFirst/currentIsLast and memoSaved, so the tree stays in step with the editor without a
 * full reload.
 */
#include "Frm_RuChang.h"

#include "Frm_RuChangSW.h"
#include "core/base/CancelFlag.h"
#include "core/base/Clock.h"
#include "core/memo/MemoFormat.h"
#include "core/memo/MemoXlsxExport.h"
#include "core/shell/OperatorSession.h"
#include "ctlKalender.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/IconSet.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ScreenRoom.h"
#include "gui/shell/ShellContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Each row's memo id is stored under this role in column 0. Edit, delete and memoSaved use it to
// find a row's record again.
constexpr int IdRole = Qt::UserRole;

// RAII wait cursor: the override is removed in the destructor, so it is also undone on early
// returns and exceptions from the loading scope.
class BusyCursor final
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

Frm_RuChang::Frm_RuChang(ShellContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new QTreeWidget(this))
    , m_kalender(new ctlKalender(this))
{
    setObjectName(QStringLiteral("Frm_RuChang"));
    setWindowTitle(QStringLiteral("备忘事务"));
    // 900×520 is the requested size, passed to ScreenRoom::resizeWithin rather than to resize().
    ScreenRoom::resizeWithin(this, QSize(900, 520));

    m_list->setObjectName(QStringLiteral("ListBWI"));
    m_list->setColumnCount(MemoFormat::ColumnCount);
    m_list->setHeaderLabels(MemoFormat::listCaptions());
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    // One width per column before MemoFormat::DetailsColumn, so the array must hold at least that
    // many entries. The last section stretches instead of using a fixed width.
    static const int widths[] = { 120, 60, 80, 60, 130, 130, 80, 80, 40 };
    for (int c = 0; c < MemoFormat::DetailsColumn; ++c)
        m_list->setColumnWidth(c, widths[c]);
    // The filter lets Return/Enter and Delete on the list run edit and delete, as handled in
    // eventFilter.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { editMemo(); });
    m_kalender->setObjectName(QStringLiteral("ctlKalender"));

    auto *status = new QStatusBar(this);
    // Creates two status panels. Panel 0 (stretch 1) shows the ready text and panel 1 (stretch 2)
    // shows the record count, so panel 1 takes twice the spare width.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(this);
        m_panels << panel;
        status->addWidget(panel, i == 0 ? 1 : 2);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildToolBar());
    layout->addWidget(buildSearchBar());
    layout->addWidget(m_list, 1);
    layout->addWidget(m_kalender, 1);
    layout->addWidget(status);

    // The dialog opens on the pending view, which also fills the list once at construction.
    Vs_StayAffair_Click();
    m_panels.at(0)->setText(Ready);
}

Frm_RuChang::~Frm_RuChang() = default;

// Shared factory for the text-only tool buttons. An empty tip leaves the tooltip blank.
QToolButton *Frm_RuChang::toolButton(const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QWidget *Frm_RuChang::buildToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    m_stay = toolButton(QStringLiteral("Vs_StayAffair"), QStringLiteral("待办事务"), QString());
    m_annals = toolButton(QStringLiteral("Vs_AnnalsAffair"), QStringLiteral("历史事务"), QString());
    m_calendar = toolButton(QStringLiteral("Vs_ctlKalender"), QStringLiteral("万年历"), QString());
    // The group makes the three view buttons mutually exclusive, so checking one in code also
    // unchecks the others.
    auto *views = new QButtonGroup(this);
    for (QToolButton *b : { m_stay, m_annals, m_calendar }) {
        b->setCheckable(true);
        views->addButton(b);
        row->addWidget(b);
    }
    row->addSpacing(12);
    auto *add = toolButton(QStringLiteral("Vs_Add"), QStringLiteral("添加(&A)"), QStringLiteral("添加记录"));
    auto *edit = toolButton(QStringLiteral("Vs_Edit"), QStringLiteral("编辑(&E)"), QStringLiteral("编辑记录"));
    auto *remove = toolButton(QStringLiteral("Vs_Delete"), QStringLiteral("删除(&D)"), QStringLiteral("删除记录"));
    m_export = toolButton(QStringLiteral("Vs_Export"), QStringLiteral("导出(&O)"), QString());
    m_print = toolButton(QStringLiteral("Vs_Print"), QStringLiteral("打印(&P)"), QString());
    auto *close = toolButton(QStringLiteral("Vs_Close"), QStringLiteral("关闭(&X)"), QString());
    for (QToolButton *b : { add, edit, remove, m_export, m_print, close })
        row->addWidget(b);
    row->addStretch();

    connect(m_stay, &QToolButton::clicked, this, &Frm_RuChang::Vs_StayAffair_Click);
    connect(m_annals, &QToolButton::clicked, this, &Frm_RuChang::Vs_AnnalsAffair_Click);
    connect(m_calendar, &QToolButton::clicked, this, &Frm_RuChang::Vs_ctlKalender_Click);
    connect(add, &QToolButton::clicked, this, &Frm_RuChang::addMemo);
    connect(edit, &QToolButton::clicked, this, &Frm_RuChang::editMemo);
    connect(remove, &QToolButton::clicked, this, &Frm_RuChang::deleteMemos);
    connect(m_export, &QToolButton::clicked, this, &Frm_RuChang::exportMemos);
    connect(m_print, &QToolButton::clicked, this, &Frm_RuChang::printMemos);
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    return bar;
}

QWidget *Frm_RuChang::buildSearchBar()
{
    // Stored in a member because showList hides and shows the whole bar together with the list.
    m_searchBar = new QWidget(this);
    auto *row = new QHBoxLayout(m_searchBar);
    m_field = new QComboBox(m_searchBar);
    m_field->setObjectName(QStringLiteral("Find_Field"));
    // In the order of MemoTable::Field.
    m_field->addItems({ QStringLiteral("备忘主题"), QStringLiteral("主题类型"), QStringLiteral("联系人"),
        QStringLiteral("优先级"), QStringLiteral("持续时间"), QStringLiteral("提醒时间") });
    // Index -1 means no field is chosen. In that state search() keeps the previous condition and
    // only reloads.
    m_field->setCurrentIndex(-1);
    m_text = new QLineEdit(m_searchBar);
    m_text->setObjectName(QStringLiteral("Find_Text"));
    auto *find = new QPushButton(QStringLiteral("查询(&F)"), m_searchBar);
    find->setObjectName(QStringLiteral("Cmd_Find"));
    auto *all = new QPushButton(QStringLiteral("全部记录"), m_searchBar);
    all->setObjectName(QStringLiteral("Cmd_All"));
    row->addWidget(new QLabel(QStringLiteral("查找字段:"), m_searchBar));
    row->addWidget(m_field);
    row->addWidget(new QLabel(QStringLiteral("查找内容:"), m_searchBar));
    row->addWidget(m_text, 1);
    row->addWidget(find);
    row->addWidget(all);
    connect(find, &QPushButton::clicked, this, &Frm_RuChang::search);
    connect(all, &QPushButton::clicked, this, &Frm_RuChang::allRecords);
    return m_searchBar;
}

QString Frm_RuChang::statusText(int panel) const
{
    // Panels are numbered from 1 here. For example, statusText(2) returns the record-count label,
    // while 0 or 3 return an empty string.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

bool Frm_RuChang::allowed(Right right)
{
    // With no operator session every right is granted. Otherwise RightCheck decides and may prompt
    // through the shared Prompt.
    return !m_context.session || RightCheck::allowed(*m_context.session, *m_context.prompt, this, right);
}

void Frm_RuChang::showList(bool list)
{
    m_list->setVisible(list);
    m_searchBar->setVisible(list);
    m_kalender->setVisible(!list);
    // Export and print work on the list's condition, so they are turned off while the calendar is
    // shown.
    m_export->setEnabled(list);
    m_print->setEnabled(list);
}

void Frm_RuChang::Load_listBWI()
{
    BusyCursor busy;
    // The query runs before the tree is cleared. The rows are built off-widget and added in one
    // call rather than one insert per memo.
    const QList<Memo> memos = MemoTable(m_context.db).list(m_condition);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(memos.size());
    for (const Memo &memo : memos) {
        auto *item = new QTreeWidgetItem;
        setRow(item, memo);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_panels.at(1)->setText(QStringLiteral("上表中共有记录数：%1").arg(memos.size()));
}

void Frm_RuChang::setRow(QTreeWidgetItem *item, const Memo &memo)
{
    const QStringList cells = MemoFormat::listCells(memo);
    for (int c = 0; c < cells.size(); ++c)
        item->setText(c, cells.at(c));
    item->setData(0, IdRole, memo.id);
    // The status icon is decided against the current clock each time a row is set. A row set
    // earlier keeps its icon until it is refreshed.
    item->setIcon(0, IconSet::icon(MemoFormat::pending(memo, Clock::now()) ? IconSet::Status7 : IconSet::Status2));
    item->setIcon(MemoFormat::NoticeColumn, memo.notice ? IconSet::icon(IconSet::Status4) : QIcon());
}

void Frm_RuChang::Vs_StayAffair_Click()
{
    m_stay->setChecked(true);
    // The cut-off moment is taken at click time, so clicking again later moves the boundary
    // forward.
    m_condition = MemoTable::Filter::pending(Clock::now());
    showList(true);
    Load_listBWI();
}

void Frm_RuChang::Vs_AnnalsAffair_Click()
{
    m_annals->setChecked(true);
    m_condition = MemoTable::Filter::past(Clock::now());
    showList(true);
    Load_listBWI();
}

void Frm_RuChang::Vs_ctlKalender_Click()
{
    m_calendar->setChecked(true);
    showList(false);
}

void Frm_RuChang::search()
{
    // A blank or whitespace-only entry does nothing, not even a reload.
    const QString text = m_text->text().trimmed();
    if (text.isEmpty())
        return;
    if (m_field->currentIndex() >= 0)
        m_condition = MemoTable::Filter::search(MemoTable::Field(m_field->currentIndex()), text);
    Load_listBWI();
}

void Frm_RuChang::allRecords()
{
    m_condition = MemoTable::Filter::all();
    Load_listBWI();
}

void Frm_RuChang::openEditor(const std::optional<Memo> &memo)
{
    // The editor is modal and lives on the stack. Passing this as the list lets it report saves
    // and step through rows while exec() blocks.
    Frm_RuChangSW editor(m_context, this, this);
    if (memo)
        editor.load(*memo);
    else
        editor.newMemo();
    editor.exec();
}

void Frm_RuChang::addMemo()
{
    if (allowed(Right::Forget_OR))
        openEditor(std::nullopt);
}

void Frm_RuChang::editMemo()
{
    // The current item must also be selected. After a Ctrl-click deselects it, Enter or
    // double-click does nothing.
    if (m_list->topLevelItemCount() == 0 || !m_list->currentItem() || !m_list->currentItem()->isSelected())
        return;
    if (!allowed(Right::Forget_OR))
        return;
    // The memo is re-read from the database by id rather than rebuilt from the row text, so a
    // record deleted elsewhere is caught here.
    const std::optional<Memo> memo = MemoTable(m_context.db).find(currentId());
    if (!memo) {
        m_context.prompt->warning(this, QStringLiteral("该记录已不存在。"));
        return;
    }
    openEditor(memo);
}

void Frm_RuChang::deleteMemos()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (m_list->topLevelItemCount() == 0 || selected.isEmpty())
        return;
    if (!allowed(Right::Forget_OR) || !m_context.prompt->ask(this, DeleteQuestion))
        return;
    MemoTable table(m_context.db);
    // From the last row to the first, so the rows still to go keep their places.
    for (int row = m_list->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        // A row leaves the tree only if its record was actually removed. Rows whose removal fails
        // stay selected and visible.
        if (item->isSelected() && table.remove(item->data(0, IdRole).toLongLong()))
            delete m_list->takeTopLevelItem(row);
    }
}

// Runs the same query as Load_listBWI but leaves the tree untouched. Export and print therefore
// cover every record matching the condition, not only the selected rows.
QList<Memo> Frm_RuChang::conditionMemos()
{
    BusyCursor busy;
    return MemoTable(m_context.db).list(m_condition);
}

void Frm_RuChang::exportMemos()
{
    if (!allowed(Right::Forget_OR))
        return;
    const QList<Memo> memos = conditionMemos();
    if (memos.isEmpty())
        return;
    const QString file = m_context.prompt->saveWorkbook(this, QStringLiteral("导出备忘事务"));
    if (file.isEmpty())
        return;

    MemoXlsxExport out;
    // Starts as Failed, so an outcome the worker never overwrites is reported as a failure.
    MemoXlsxExport::Outcome outcome = MemoXlsxExport::Outcome::Failed;
    BackgroundWork::runRows(this, ExportText, memos.size(),
        [&](const CancelFlag *cancel, std::atomic<qint64> &) { outcome = out.write(file, memos, cancel); });
    if (outcome == MemoXlsxExport::Outcome::Failed) {
        m_context.prompt->error(this, QStringLiteral("导出失败：%1").arg(out.error()));
        return;
    }
    // Any outcome other than Failed and Written ends silently, without an error or an attempt to
    // open the file.
    if (outcome != MemoXlsxExport::Outcome::Written)
        return;
    const QUrl url = QUrl::fromLocalFile(file);
    // A context hook, when set, replaces the desktop opener. If opening fails, the operator is
    // told the path instead.
    const bool opened = m_context.openUrl ? m_context.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        m_context.prompt->information(
            this, QStringLiteral("备忘事务已导出到“%1”。").arg(QDir::toNativeSeparators(file)));
}

void Frm_RuChang::printMemos()
{
    if (!allowed(Right::Forget_OR))
        return;
    const QList<Memo> memos = conditionMemos();
    if (memos.isEmpty())
        return;
    // The preview is created once, owned by this dialog, and reused. newJob() starts each print
    // afresh.
    if (!m_preview)
        m_preview = new PrintPreview(this);
    m_preview->newJob();
    m_preview->setGrid(MemoFormat::printGrid(memos));
    m_preview->setTitle(MemoFormat::PrintTitle);
    m_preview->setBodyFont();
    // The unit and user header line is added only when an operator session exists.
    if (m_context.session)
        m_preview->setHeader(PrintPreview::headerLine(m_context.session->Unit_Name, m_context.session->User_Name));
    m_preview->setFooter();
    if (m_context.showPrintPreview)
        m_context.showPrintPreview(*m_preview, this);
    else
        m_preview->showPreview(this);
}

qint64 Frm_RuChang::currentId() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // Returns 0 when there is no current item.
    return item ? item->data(0, IdRole).toLongLong() : 0;
}

bool Frm_RuChang::currentIsFirst() const
{
    // A missing current item gives index -1, which also counts as first.
    return m_list->indexOfTopLevelItem(m_list->currentItem()) <= 0;
}

bool Frm_RuChang::currentIsLast() const
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // With no current item row is -1 and the result is true. With one row, row 0 equals count-1
    // and is also last.
    return row < 0 || row >= m_list->topLevelItemCount() - 1;
}

bool Frm_RuChang::moveCurrent(int step)
{
    // For example, with the current row 3 and step -1 the target is row 2. From row 0, step -1
    // gives -1 and the method returns false.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem()) + step;
    // Needs its own check for no current item: index -1 plus step 1 would give row 0 and pass the
    // range test.
    if (!m_list->currentItem() || row < 0 || row >= m_list->topLevelItemCount())
        return false;
    // Clearing first leaves only the new row selected under extended selection. editMemo also
    // requires the current row to be selected.
    m_list->clearSelection();
    m_list->setCurrentItem(m_list->topLevelItem(row));
    m_list->currentItem()->setSelected(true);
    return true;
}

void Frm_RuChang::memoSaved(const Memo &memo, bool added)
{
    QTreeWidgetItem *item = nullptr;
    // A newly added memo is appended at the end as a new tree item, without re-running the
    // condition.
    if (added) {
        item = new QTreeWidgetItem(m_list);
    } else {
        // Linear search by stored id. If no row carries the id, nothing is shown.
        for (int row = 0; row < m_list->topLevelItemCount() && !item; ++row) {
            if (m_list->topLevelItem(row)->data(0, IdRole).toLongLong() == memo.id)
                item = m_list->topLevelItem(row);
        }
    }
    if (item)
        setRow(item, memo);
}

bool Frm_RuChang::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editMemo();
            // Returning true consumes the key, so the list's own Return/Delete handling does not
            // also run.
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            deleteMemos();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
