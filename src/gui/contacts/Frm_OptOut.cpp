/*
 * Shows the opt-out list in a filterable table and lets an operator with the Linker_OR right add
 * and remove numbers. Every change goes straight to the database through a short-lived OptOutStore
 * and is followed by reload, so the model always mirrors the table. Each reload or filter change
 * also rewrites the count label through updateCount. Enabling the buttons once at construction is
 * only a hint; addNumber, removeSelected and openAddDialog each check the right again through
 * allowed.
 */
#include "Frm_OptOut.h"

#include "OptOutAddDialog.h"
#include "core/base/Clock.h"
#include "core/base/PhoneNumber.h"
#include "core/contacts/OptOutListModel.h"
#include "core/shell/OperatorSession.h"
#include "core/store/OptOutStore.h"
#include "core/store/SqlTransaction.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shared by both paths that reject a number: PhoneNumber::stored finding nothing usable, and the
// store answering NoNumber.
const QString NotANumber
    = QStringLiteral("号码无效：请输入手机号码、带区号的固定电话或服务号码（可带 +86、空格、横线或括号）。");

} // namespace

Frm_OptOut::Frm_OptOut(ShellContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_model(new OptOutListModel(this))
    , m_view(new QTableView(this))
    , m_search(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_add(new QPushButton(QStringLiteral("添加(&A)..."), this))
    , m_remove(new QPushButton(QStringLiteral("移出(&R)"), this))
{
    setObjectName(QStringLiteral("Frm_OptOut"));
    setWindowTitle(QStringLiteral("退订名单"));

    m_search->setObjectName(QStringLiteral("Txt_Find"));
    m_search->setPlaceholderText(QStringLiteral("输入号码查找"));
    m_search->setClearButtonEnabled(true);
    m_add->setObjectName(QStringLiteral("Cmd_Add"));
    m_add->setToolTip(QStringLiteral("将号码列入退订名单（Insert）"));
    m_remove->setObjectName(QStringLiteral("Cmd_Remove"));
    m_remove->setToolTip(QStringLiteral("将选中的号码移出退订名单（Delete）"));
    auto *close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("Cmd_Close"));
    // Keeps Enter from pressing one of these buttons as a default button.
    for (QPushButton *b : { m_add, m_remove, close })
        b->setAutoDefault(false);
    // Checked once, without a prompt, so operators without the right see the buttons disabled from
    // the start.
    const bool editable = mayEdit();
    m_add->setEnabled(editable);
    m_remove->setEnabled(editable);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("号码："), this));
    top->addWidget(m_search, 1);
    top->addSpacing(12);
    top->addWidget(m_add);
    top->addWidget(m_remove);

    m_view->setObjectName(QStringLiteral("ListView1"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setColumnWidth(OptOutListModel::NumberColumn, 130);
    m_view->setColumnWidth(OptOutListModel::TimeColumn, 150);
    m_view->setColumnWidth(OptOutListModel::SourceColumn, 100);
    // Routes the view's key presses through eventFilter so that Delete removes the selection.
    m_view->installEventFilter(this);

    m_count->setObjectName(QStringLiteral("Lbl_Count"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);

    // Filtering changes only the rows shown, so the count label is updated alongside it to show
    // found and total numbers.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setFilter(text);
        updateCount();
    });
    connect(m_add, &QPushButton::clicked, this, &Frm_OptOut::openAddDialog);
    connect(m_remove, &QPushButton::clicked, this, &Frm_OptOut::removeSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
    reload();
}

// Silent check: false with no session or without the right.
bool Frm_OptOut::mayEdit() const
{
    return m_context.session && m_context.session->has(Right::Linker_OR);
}

// Same right as mayEdit, but goes through RightCheck with the prompt, for actions the operator
// started. With no session it refuses without a message.
bool Frm_OptOut::allowed()
{
    if (!m_context.session)
        return false;
    return RightCheck::allowed(*m_context.session, *m_context.prompt, this, Right::Linker_OR);
}

void Frm_OptOut::reload()
{
    OptOutStore store(m_context.db);
    QList<OptOutStore::Entry> entries = store.list();
    // A read error is reported, but the model is still replaced with whatever list() returned.
    if (store.lastSqlError().isValid())
        m_context.prompt->error(this, QStringLiteral("退订名单读取失败：%1").arg(store.lastSqlError().text()));
    m_model->setEntries(std::move(entries));
    updateCount();
}

// Compares the filtered row count with the total: with 120 numbers and no filter this gives "共 120
// 个号码", and with 3 matches "找到 3 个，共 120 个号码".
QString Frm_OptOut::countText() const
{
    if (m_model->rowCount() == m_model->totalCount())
        return QStringLiteral("共 %1 个号码").arg(m_model->totalCount());
    return QStringLiteral("找到 %1 个，共 %2 个号码").arg(m_model->rowCount()).arg(m_model->totalCount());
}

void Frm_OptOut::updateCount()
{
    m_count->setText(countText());
}

OptOutAddDialog *Frm_OptOut::openAddDialog()
{
    if (!allowed())
        return nullptr;
    auto *dialog = new OptOutAddDialog(this);
    // The dialog is not kept anywhere; WA_DeleteOnClose frees it whenever it closes, by accept or
    // by cancel.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only a successful add closes the dialog. After an invalid, duplicate or failed add it stays
    // open with the typed text so it can be corrected.
    connect(dialog, &OptOutAddDialog::submitted, this, [this, dialog](const QString &number, const QString &note) {
        if (addNumber(number, note) == AddResult::Added)
            dialog->accept();
    });
    dialog->open();
    return dialog;
}

Frm_OptOut::AddResult Frm_OptOut::addNumber(const QString &text, const QString &note)
{
    if (!allowed())
        return AddResult::NotAllowed;
    // Normalises the typed text into the stored form. An empty result means it is not a number
    // this program accepts.
    const QString number = PhoneNumber::stored(text);
    if (number.isEmpty()) {
        m_context.prompt->warning(this, NotANumber);
        return AddResult::Invalid;
    }
    OptOutStore store(m_context.db);
    const OptOutStore::Added added
        = store.add(number, Clock::now(), note, MessageCodes::ByOperator, m_context.session->User_Name);
    switch (added) {
    case OptOutStore::Added::Added:
        break;
    case OptOutStore::Added::AlreadyListed:
        m_context.prompt->information(this, QStringLiteral("号码 %1 已在退订名单中。").arg(number));
        return AddResult::AlreadyListed;
    case OptOutStore::Added::NoNumber:
        m_context.prompt->warning(this, NotANumber);
        return AddResult::Invalid;
    // Reloads even after a failure, so the table shows the database as it is, not as it was hoped
    // to be.
    case OptOutStore::Added::Failed:
        m_context.prompt->error(this, QStringLiteral("号码没有加入退订名单：%1").arg(store.lastSqlError().text()));
        reload();
        return AddResult::Failed;
    }
    reload();
    // Selects the first row, which is where the newest entry sits in the newest-first order.
    m_view->selectRow(0);
    return AddResult::Added;
}

QStringList Frm_OptOut::selectedNumbers() const
{
    QStringList numbers;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        numbers << m_model->entryAt(index.row()).number;
    return numbers;
}

void Frm_OptOut::removeSelected()
{
    if (!allowed())
        return;
    const QStringList numbers = selectedNumbers();
    if (numbers.isEmpty()) {
        m_context.prompt->information(this, QStringLiteral("请选择要移出退订名单的号码。"));
        return;
    }
    if (!m_context.prompt->ask(this,
            QStringLiteral("确定要将选中的 %1 个号码移出退订名单吗？移出后将恢复向其发送短信。").arg(numbers.size())))
        return;
    OptOutStore store(m_context.db);
    SqlTransaction transaction(m_context.db);
    // If the transaction cannot be opened, done is false from the start, so no remove runs and the
    // error branch reports it.
    bool done = transaction.isOpen();
    // A number someone else removed meanwhile is no failure; only the database's error is.
    for (qsizetype i = 0; done && i < numbers.size(); ++i)
        done = store.remove(numbers.at(i)) || !store.lastSqlError().isValid();
    // Commit is attempted only when every remove succeeded; a failed commit also counts as
    // failure.
    if (done)
        done = transaction.commit();
    if (!done) {
        // Prefers the store's SQL error; when there is none, the failure came from opening or
        // committing the transaction, so the connection's error is shown.
        const QString why
            = store.lastSqlError().isValid() ? store.lastSqlError().text() : m_context.db.lastError().text();
        m_context.prompt->error(this, QStringLiteral("号码没有移出退订名单：%1").arg(why));
    }
    // Reloads whatever the outcome, so the list shows what the database really holds.
    reload();
}

bool Frm_OptOut::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete pressed in the table is taken over; every other event goes on to the normal
    // handling.
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Frm_OptOut::keyPressEvent(QKeyEvent *event)
{
    // Insert and Ctrl+N, with no other modifier, both open the add dialog. openAddDialog still
    // checks the right first.
    if (event->key() == Qt::Key_Insert || (event->key() == Qt::Key_N && event->modifiers() == Qt::ControlModifier)) {
        openAddDialog();
        return;
    }
    QDialog::keyPressEvent(event);
}
