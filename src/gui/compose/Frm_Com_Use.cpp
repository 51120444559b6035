/*
 * Manages the phrase library as a tree of groups on the left and the phrases of the current group
 * on the right, with a read-only preview below. PhraseTable, owned by the dialog, does all
 * storage. Every command first checks the operator's right through mayChange, then writes to the
 * table, and changes the tree or list only when that write succeeds; otherwise showFailure reports
 * the table's error. Selecting a group refills the phrase list through the tree's
 * currentItemChanged signal. A double-click either inserts the phrase into the target editor and
 * closes the dialog, or, without a target, opens the phrase for editing.
 */
#include "Frm_Com_Use.h"

#include "Frm_Short_Linfo.h"
#include "core/compose/PhraseTable.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/FrmSortlist.h"
#include "gui/shell/IconSet.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The same role is used on tree nodes (column 0) and on list rows, and both are read back with
// toLongLong.
constexpr int IdRole = Qt::UserRole; // Common_Language.ID of a node or row
}

// m_table is a raw pointer created here and deleted in the destructor.
Frm_Com_Use::Frm_Com_Use(ShellContext &context, QPlainTextEdit *target, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_table(new PhraseTable(context.db))
    , m_target(target)
{
    setObjectName(QStringLiteral("Frm_Com_Use"));
    setWindowTitle(QStringLiteral("常用短语库"));

    auto *tools = new QHBoxLayout;
    auto *addList = toolButton("VsN_Add_List", QStringLiteral("添加组"));
    auto *editList = toolButton("VsN_Edit_List", QStringLiteral("编辑组"));
    auto *delList = toolButton("VsN_Del_List", QStringLiteral("删除组"));
    auto *addData = toolButton("VsN_Add_data", QStringLiteral("添加短语"), QStringLiteral("添加记录"));
    auto *editData = toolButton("VsN_Edit_data", QStringLiteral("编辑短语"), QStringLiteral("编辑记录"));
    auto *delData = toolButton("VsN_Del_data", QStringLiteral("删除短语"), QStringLiteral("删除记录"));
    auto *close = toolButton("VsN_Close", QStringLiteral("关闭"));
    for (QToolButton *b : { addList, editList, delList })
        tools->addWidget(b);
    tools->addSpacing(12);
    for (QToolButton *b : { addData, editData, delData })
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(close);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIconSize(QSize(16, 16));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    // Extended selection lets deletePhrases remove several phrases at once.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setWordWrap(true);
    m_list->setIconSize(QSize(16, 16));
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("TextDY"));
    m_preview->setReadOnly(true);
    m_preview->setMaximumHeight(90);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_list, 1);
    rightLayout->addWidget(m_preview);
    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    resize(620, 420);

    connect(addList, &QToolButton::clicked, this, &Frm_Com_Use::addGroup);
    connect(editList, &QToolButton::clicked, this, &Frm_Com_Use::editGroup);
    connect(delList, &QToolButton::clicked, this, &Frm_Com_Use::deleteGroup);
    connect(addData, &QToolButton::clicked, this, &Frm_Com_Use::addPhrase);
    connect(editData, &QToolButton::clicked, this, &Frm_Com_Use::editPhrase);
    connect(delData, &QToolButton::clicked, this, &Frm_Com_Use::deletePhrases);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // The slot takes no arguments; listPhrases finds the group through currentGroup, which reads
    // the tree's new current item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &Frm_Com_Use::listPhrases);
    connect(m_list, &QListWidget::itemClicked, this, &Frm_Com_Use::showPhrase);
    // Both signals are connected: itemClicked shows a row that is already current again, and
    // currentItemChanged covers keyboard moves and rows that the code selects.
    connect(m_list, &QListWidget::currentItemChanged, this, &Frm_Com_Use::showPhrase);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &Frm_Com_Use::usePhrase);

    // Runs after the connections, so selecting the first group lists its phrases through the
    // signal.
    fillGroups();
}

Frm_Com_Use::~Frm_Com_Use()
{
    delete m_table;
}

QToolButton *Frm_Com_Use::toolButton(const char *name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    // When no separate tip is given, the tooltip repeats the button's text.
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setAutoRaise(true);
    return b;
}

bool Frm_Com_Use::mayChange()
{
    // With a session, RightCheck decides, including any message it shows.
    if (m_context.session)
        return RightCheck::allowed(*m_context.session, *m_context.prompt, this, Right::Com_Use_OR);
    // Without an operator session every change is refused with the standard refusal text.
    m_context.prompt->warning(this, QString::fromUtf8(OperatorRights::RefusedText));
    return false;
}

void Frm_Com_Use::showFailure()
{
    m_context.prompt->error(this, QStringLiteral("常用短语库未能保存：%1").arg(m_table->error()));
}

void Frm_Com_Use::fillGroups()
{
    m_tree->clear();
    for (const PhraseTable::Entry &g : m_table->groups()) {
        auto *node = new QTreeWidgetItem(m_tree, { g.text });
        node->setData(0, IdRole, g.id);
        node->setIcon(0, IconSet::icon(IconSet::FolderPending));
    }
    // setCurrentItem emits currentItemChanged, which fills the list. An empty tree has nothing to
    // select, so the list is refreshed directly.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    else
        listPhrases();
}

qint64 Frm_Com_Use::currentGroup() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    // 0 means no group is selected; addPhrase treats any id of 0 or below as no group.
    return node ? node->data(0, IdRole).toLongLong() : 0;
}

QListWidgetItem *Frm_Com_Use::addPhraseRow(qint64 id, const QString &text)
{
    auto *row = new QListWidgetItem(IconSet::icon(IconSet::LaunchPhrases), text, m_list);
    row->setData(IdRole, id);
    return row;
}

void Frm_Com_Use::listPhrases()
{
    m_list->clear();
    m_preview->clear();
    for (const PhraseTable::Entry &p : m_table->phrases(currentGroup()))
        addPhraseRow(p.id, p.text);
}

void Frm_Com_Use::showPhrase(QListWidgetItem *item)
{
    // A null item arrives when the list is cleared; the preview then keeps the empty state
    // listPhrases gave it.
    if (item)
        m_preview->setPlainText(item->text());
}

void Frm_Com_Use::addGroup()
{
    if (!mayChange())
        return;
    FrmSortlist dialog(*m_context.prompt, this);
    dialog.setCaption(QStringLiteral("添加组"));
    dialog.setNote(QStringLiteral("注意：你将要进行添加”短语标题“的操作"));
    // The table insert happens inside the name check, so a node appears only once the group row
    // exists. The check returns false when addGroup yields no positive id.
    dialog.setCheck([this](const QString &name) {
        const qint64 id = m_table->addGroup(name);
        if (id <= 0) {
            showFailure();
            return false;
        }
        auto *node = new QTreeWidgetItem(m_tree, { name });
        node->setData(0, IdRole, id);
        node->setIcon(0, IconSet::icon(IconSet::FolderPending));
        // A new group becomes current only if the tree had no current item, which lists its empty
        // phrase set through the signal.
        if (!m_tree->currentItem())
            m_tree->setCurrentItem(node);
        return true;
    });
    dialog.exec();
}

void Frm_Com_Use::editGroup()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !mayChange())
        return;
    FrmSortlist dialog(*m_context.prompt, this);
    dialog.setCaption(QStringLiteral("编辑组"));
    dialog.setNote(QStringLiteral("注意：你将要进行修改”&%1&“的操作").arg(node->text(0)));
    dialog.setName(node->text(0));
    const qint64 id = node->data(0, IdRole).toLongLong();
    // The node and its id are captured now, so the rename goes to the group that was current when
    // the dialog opened.
    dialog.setCheck([this, node, id](const QString &name) {
        if (!m_table->renameGroup(id, name)) {
            showFailure();
            return false;
        }
        node->setText(0, name);
        return true;
    });
    dialog.exec();
}

void Frm_Com_Use::deleteGroup()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !mayChange())
        return;
    // The confirmation states that the group's phrases go with it.
    if (!m_context.prompt->ask(this, QStringLiteral("你确定要删除该组以及该组下所有内容吗？")))
        return;
    // The node is deleted only after the table has deleted the group.
    if (!m_table->deleteGroup(node->data(0, IdRole).toLongLong())) {
        showFailure();
        return;
    }
    delete node; // the tree moves its current item on, which lists that group's phrases
    // When the last group is deleted nothing becomes current and no signal refills the list, so it
    // is cleared here.
    if (!m_tree->currentItem())
        listPhrases();
}

void Frm_Com_Use::addPhrase()
{
    if (!mayChange())
        return;
    // Without a group the phrase would belong nowhere: say so before anything is typed.
    const qint64 group = currentGroup();
    // This check comes before the editor dialog opens, so the operator types nothing that could
    // not be stored.
    if (group <= 0) {
        m_context.prompt->information(this, NoGroupText);
        return;
    }
    Frm_Short_Linfo dialog(this);
    dialog.startAdd();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row is added only when the table returns a positive id, and that id is stored on the row
    // for later edits and deletes.
    const qint64 id = m_table->addPhrase(group, dialog.text());
    if (id <= 0) {
        showFailure();
        return;
    }
    // The new phrase becomes current and is shown in the preview.
    QListWidgetItem *row = addPhraseRow(id, dialog.text());
    m_list->setCurrentItem(row);
    showPhrase(row);
}

void Frm_Com_Use::editPhrase()
{
    QListWidgetItem *row = m_list->currentItem();
    if (!row || !mayChange())
        return;
    Frm_Short_Linfo dialog(this);
    dialog.startEdit(row->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row's text changes only after the table has accepted the update.
    if (!m_table->updatePhrase(row->data(IdRole).toLongLong(), dialog.text())) {
        showFailure();
        return;
    }
    row->setText(dialog.text());
    showPhrase(row);
}

void Frm_Com_Use::deletePhrases()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty() || !mayChange())
        return;
    if (!m_context.prompt->ask(this, QStringLiteral("你确定要删除内容吗？")))
        return;
    // Row indexes and ids are gathered before the table write, while the items still exist.
    QList<int> rows;
    QList<qint64> ids;
    for (QListWidgetItem *item : selected) {
        rows.append(m_list->row(item));
        ids.append(item->data(IdRole).toLongLong());
    }
    if (!m_table->deletePhrases(ids)) {
        showFailure();
        return;
    }
    // Taking items from the highest index down keeps the lower indexes valid. For example, rows 1,
    // 4, 2 are removed in the order 4, 2, 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : std::as_const(rows))
        delete m_list->takeItem(row);
    // The row now where the last deleted one (the first in the list) was, else the last row.
    m_preview->clear();
    // After sorting, rows.last() is the lowest deleted index. Deleting rows 4, 2 and 1 from six
    // leaves three, so at = min(1, 2) = 1. Deleting every row gives -1, and nothing is selected.
    const int at = qMin(rows.last(), m_list->count() - 1);
    m_list->clearSelection();
    if (at >= 0) {
        m_list->setCurrentRow(at);
        showPhrase(m_list->item(at));
    }
}

void Frm_Com_Use::usePhrase(QListWidgetItem *item)
{
    if (!item)
        return;
    // In the library opened from the main window, a double-click edits the phrase instead of using
    // it.
    if (!m_target) {
        m_list->setCurrentItem(item);
        editPhrase();
        return;
    }
    // The message is one line: a line break in a stored phrase becomes a space, as Enter does.
    QString phrase = item->text();
    // "\r\n" is replaced first so that it becomes one space rather than two.
    phrase.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    m_target->insertPlainText(phrase);
    m_target->setFocus();
    // The library closes once the phrase is in the editor, with the caret after the inserted text.
    accept();
}
