/*
 * Builds and runs the operator maintenance dialog: a list of operators on the left with name and
 * password boxes below it, and a grid of right check boxes on the right. Every read and write goes
 * through a fresh OperatorTable on the shared database. Each list row carries its operator's ID in
 * Qt::UserRole. A three-state mode decides what may be touched. In Idle the list drives the boxes
 * through showOperator. Adding or Editing lock the list, unlock the boxes and turn the pressed
 * button into a cancel button until save or cancel returns to Idle.
 */
#include "Frm_User.h"

#include "IconSet.h"
#include "Prompt.h"
#include "ShellContext.h"
#include "core/shell/OperatorTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Captions that setMode swaps: the add or edit button reads kCancel while its own mode is active.
const QString kAdd = QStringLiteral("添加(&A)");
const QString kEdit = QStringLiteral("编辑(&E)");
const QString kCancel = QStringLiteral("取消(&C)");

// Makes one toolbar button with a 22-pixel icon above its text, named so it can be found by object
// name, and adds it to the bar.
QToolButton *barButton(QToolBar *bar, const QString &name, const QString &text, int icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(IconSet::icon(icon));
    b->setIconSize(QSize(22, 22));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    bar->addWidget(b);
    return b;
}
} // namespace

Frm_User::Frm_User(ShellContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_list(new QTreeWidget(this))
    , m_name(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_all(new QPushButton(QStringLiteral("全选"), this))
    , m_none(new QPushButton(QStringLiteral("全不选"), this))
{
    setObjectName(QStringLiteral("Frm_User"));
    setWindowTitle(QStringLiteral("操作员及权限维护"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setIconSize(QSize(22, 22));
    m_add = barButton(bar, QStringLiteral("VsN_Add_data"), kAdd, IconSet::LaunchNewContact);
    m_edit = barButton(bar, QStringLiteral("VsN_Edit_data"), kEdit, IconSet::Operator);
    m_save = barButton(bar, QStringLiteral("VsN_Save_data"), QStringLiteral("保存(&S)"), IconSet::FolderSent);
    m_delete = barButton(bar, QStringLiteral("VsN_Del_data"), QStringLiteral("删除(&D)"), IconSet::ToolDelete);
    bar->addSeparator();
    m_close = barButton(bar, QStringLiteral("VsN_Close"), QStringLiteral("关闭(&X)"), IconSet::SideQuit);

    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setHeaderLabels({ QStringLiteral("用户编号"), QStringLiteral("用户名称") });
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 90);
    m_list->setMinimumWidth(250);

    m_name->setObjectName(QStringLiteral("User"));
    m_password->setObjectName(QStringLiteral("User_PWD"));
    m_password->setPlaceholderText(QStringLiteral("留空则不修改密码"));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("用户名称："), m_name);
    form->addRow(QStringLiteral("用户密码："), m_password);

    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(form);

    auto *frame = new QGroupBox(QStringLiteral("权限的各项设置"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    // Box i stands for rights[i], the same index that showOperator reads from op->rights and save
    // writes into Flags. Boxes fill columns of seven: i % 7 is the row and i / 7 the column, so
    // right 9 lands in row 2 of column 1.
    const auto &rights = OperatorRights::all();
    for (int i = 0; i < OperatorRights::Count; ++i) {
        auto *box = new QCheckBox(OperatorRights::caption(rights[i]), frame);
        box->setObjectName(OperatorRights::columnName(rights[i]));
        m_rights[i] = box;
        grid->addWidget(box, i % 7, i / 7);
    }
    // Enter belongs to the name box (it saves), not to these buttons.
    m_all->setAutoDefault(false);
    m_none->setAutoDefault(false);
    m_all->setObjectName(QStringLiteral("Vsall1"));
    m_none->setObjectName(QStringLiteral("Vsnot2"));
    auto *tickButtons = new QHBoxLayout;
    tickButtons->addStretch(1);
    tickButtons->addWidget(m_all);
    tickButtons->addWidget(m_none);
    // The all/none buttons sit below the seven box rows and span two columns. Row 8 takes the
    // spare height, so the boxes stay at the top.
    grid->addLayout(tickButtons, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(10, 6, 10, 10);
    body->setSpacing(12);
    body->addLayout(left, 1);
    body->addWidget(frame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    resize(640, 420);

    // Only the new current item is passed on; showOperator itself ignores row changes outside
    // Idle.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showOperator(item); });
    connect(m_add, &QToolButton::clicked, this, &Frm_User::addOrCancel);
    connect(m_edit, &QToolButton::clicked, this, &Frm_User::editOrCancel);
    connect(m_save, &QToolButton::clicked, this, &Frm_User::save);
    connect(m_delete, &QToolButton::clicked, this, &Frm_User::removeSelected);
    connect(m_close, &QToolButton::clicked, this, &Frm_User::reject);
    // Enter in the name box saves; save does nothing in Idle.
    connect(m_name, &QLineEdit::returnPressed, this, &Frm_User::save);
    connect(m_all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(m_none, &QPushButton::clicked, this, [this] { tickAll(false); });

    // Lets eventFilter catch the Delete key on the list.
    m_list->installEventFilter(this);
    loadList();
    // Gives the widgets their starting state: boxes and save locked, list usable, add and edit
    // showing their own captions.
    setMode(Mode::Idle);
}

QString Frm_User::deleteQuestion(const QString &name, qint64 id)
{
    // The ID is padded with idText, as in the list's first column.
    return QStringLiteral("确定要删除该用户“%1”（用户编号：%2）?").arg(name, idText(id));
}

QString Frm_User::idText(qint64 id)
{
    // Pads to at least three digits: 7 gives "007", while 1234 stays "1234" because the width is
    // only a minimum.
    return QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0'));
}

void Frm_User::loadList()
{
    // Rebuilt from the table on each call. The ID stored in Qt::UserRole is what selectedId and
    // showOperator read back, not the padded text.
    m_list->clear();
    for (const OperatorTable::Operator &op : OperatorTable(m_context.db).all()) {
        auto *item = new QTreeWidgetItem(m_list, { idText(op.id), op.name });
        item->setData(0, Qt::UserRole, op.id);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setIcon(0, IconSet::icon(IconSet::Operator));
    }
}

qint64 Frm_User::selectedId() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // 0 means no row is current; callers treat an ID of 0 as nothing selected.
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void Frm_User::showOperator(QTreeWidgetItem *item)
{
    // Outside Idle the boxes hold what the user is typing, so a row change must not overwrite
    // them. The cancel paths switch to Idle first and then call this to restore the row.
    if (!item || m_mode != Mode::Idle)
        return;
    const std::optional<OperatorTable::Operator> op
        = OperatorTable(m_context.db).byId(item->data(0, Qt::UserRole).toLongLong());
    // A row whose operator is no longer in the table leaves the boxes as they were.
    if (!op)
        return;
    m_name->setText(op->name);
    // The stored password is a hash and never leaves the table.
    m_password->clear();
    for (int i = 0; i < OperatorRights::Count; ++i)
        m_rights[i]->setChecked(op->rights[i]);
}

void Frm_User::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Idle;
    m_name->setEnabled(editing);
    m_password->setEnabled(editing);
    for (QCheckBox *box : m_rights)
        box->setEnabled(editing);
    m_all->setEnabled(editing);
    m_none->setEnabled(editing);
    // The list is locked while adding or editing, so the current row, and with it selectedId,
    // cannot change between editOrCancel and save.
    m_list->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_add->setText(mode == Mode::Adding ? kCancel : kAdd);
    m_edit->setText(mode == Mode::Editing ? kCancel : kEdit);
    // Each mode disables the other mode's button, so at most one of add and edit acts as cancel.
    m_add->setEnabled(mode != Mode::Editing);
    m_edit->setEnabled(mode != Mode::Adding);
    // While a new operator is typed there is nothing to delete: the row chosen before "添加" is not
    // what the operator is looking at.
    m_delete->setEnabled(mode != Mode::Adding);
    // In Adding an empty password means none is set. In Editing it means the stored one is kept,
    // which save does by passing nullopt.
    m_password->setPlaceholderText(
        mode == Mode::Adding ? QStringLiteral("留空则不设密码") : QStringLiteral("留空则不修改密码"));
}

void Frm_User::tickAll(bool ticked)
{
    for (QCheckBox *box : m_rights)
        box->setChecked(ticked);
}

void Frm_User::addOrCancel()
{
    // Cancel: Idle comes first because showOperator ignores calls in any other mode.
    if (m_mode == Mode::Adding) {
        setMode(Mode::Idle);
        showOperator(m_list->currentItem());
        return;
    }
    // A new operator starts with empty boxes and every right unticked.
    m_name->clear();
    m_password->clear();
    tickAll(false);
    setMode(Mode::Adding);
    m_name->setFocus();
}

void Frm_User::editOrCancel()
{
    if (m_mode == Mode::Editing) {
        setMode(Mode::Idle);
        showOperator(m_list->currentItem());
        return;
    }
    // An empty name box means no row has been loaded by showOperator, so there is nothing to edit.
    if (m_name->text().isEmpty() || selectedId() == 0) {
        m_context.prompt->information(this, QStringLiteral("请选择要修改的用户名！"));
        return;
    }
    m_password->clear();
    setMode(Mode::Editing);
    m_name->setFocus();
}

void Frm_User::save()
{
    if (m_mode == Mode::Idle)
        return;
    // A name of only spaces counts as empty.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_context.prompt->error(this, QStringLiteral("用户名没设置好！"));
        return;
    }
    OperatorRights::Flags rights {};
    for (int i = 0; i < OperatorRights::Count; ++i)
        rights[i] = m_rights[i]->isChecked();
    OperatorTable table(m_context.db);
    // When editing, the second argument is the selected operator's own ID; when adding, it is 0.
    if (table.nameInUse(name, m_mode == Mode::Editing ? selectedId() : 0)) {
        m_context.prompt->error(this, OperatorTable::NameInUseMessage);
        m_name->setFocus();
        return;
    }
    const QString password = m_password->text().trimmed();
    if (m_mode == Mode::Adding) {
        const qint64 id = table.insert(name, password, rights);
        // A negative ID means the insert failed. The mode stays Adding, so nothing typed is lost.
        if (id < 0) {
            m_context.prompt->error(this, QStringLiteral("保存失败：%1").arg(table.lastError()));
            return;
        }
        auto *item = new QTreeWidgetItem(m_list, { idText(id), name });
        item->setData(0, Qt::UserRole, id);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setIcon(0, IconSet::icon(IconSet::Operator));
        // Idle must come before setCurrentItem: the row change then reaches showOperator, which
        // reloads the boxes from the stored row.
        setMode(Mode::Idle);
        m_list->setCurrentItem(item);
    } else {
        QTreeWidgetItem *item = m_list->currentItem();
        const qint64 id = selectedId();
        const std::optional<QString> newPassword = password.isEmpty() ? std::nullopt : std::optional<QString>(password);
        // An empty password becomes nullopt, which leaves the stored one unchanged. On failure the
        // mode stays Editing so the user can retry or cancel.
        if (!item || !table.update(id, name, newPassword, rights)) {
            m_context.prompt->error(this, QStringLiteral("保存失败：%1").arg(table.lastError()));
            return;
        }
        // Only the row's texts change; its stored ID stays the same.
        item->setText(0, idText(id));
        item->setText(1, name);
        setMode(Mode::Idle);
    }
    // The typed password is not left in the box after a successful save.
    m_password->clear();
}

void Frm_User::removeSelected()
{
    // Delete is disabled in Adding. This check also covers the Delete key, which eventFilter
    // routes here.
    if (m_mode == Mode::Adding)
        return;
    const qint64 id = selectedId();
    // The super user check comes before the selection check, so it shows even when the name box is
    // empty.
    if (id == OperatorTable::SuperUserId) {
        m_context.prompt->warning(this, QStringLiteral("不可删除超级用户！"));
        return;
    }
    if (m_name->text().isEmpty() || id == 0) {
        m_context.prompt->information(this, QStringLiteral("请选择要删除的用户名！"));
        return;
    }
    // id is nonzero here, so a current item exists. The question uses the row's text, not a name
    // that may have been edited in the box.
    if (!m_context.prompt->ask(this, deleteQuestion(m_list->currentItem()->text(1), id)))
        return;
    OperatorTable table(m_context.db);
    if (!table.remove(id)) {
        m_context.prompt->error(this, QStringLiteral("删除失败：%1").arg(table.lastError()));
        return;
    }
    // Idle first, so the list and buttons are usable again when the delete came from Editing.
    setMode(Mode::Idle);
    delete m_list->currentItem();
    m_name->clear();
    m_password->clear();
}

void Frm_User::reject()
{
    // Save is enabled only in Adding or Editing, so closing from either mode asks first, even with
    // nothing changed. The close button and Escape both arrive here.
    if (m_save->isEnabled() && !m_context.prompt->ask(this, QStringLiteral("你还没有保存,确定要关闭该窗口吗?")))
        return;
    QDialog::reject();
}

bool Frm_User::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        // Returning true keeps the list from handling Delete itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
