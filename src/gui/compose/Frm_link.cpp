/*
 * Edits one row of a RecipientList in a small form of name, number, state and personal text,
 * either adding a new row or changing the row that is current in a view showing the list. The view
 * may sit over a chain of proxy models, so sourceRow() and viewRow() translate between the view's
 * rows and the list's rows. The up and down buttons step in the view's order and move the view's
 * selection along with the form. The constructor starts in add mode; startChange() switches to
 * changing and returns false when no view row maps to the list. Each successful add or change
 * emits recipientsChanged().
 */
#include "Frm_link.h"

#include "core/compose/DraftTable.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString EmptyNumber = QStringLiteral("收件人号码不允许为空，请补充。");
const QString DuplicateNumber = QStringLiteral("联系号码有重复！");
} // namespace

// With a null view, startChange() returns false, so the dialog can only add.
Frm_link::Frm_link(ShellContext &context, RecipientList &list, QAbstractItemView *view, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_list(list)
    , m_view(view)
{
    setObjectName(QStringLiteral("Frm_link"));
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_header->setFont(bold);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("SMS_Name"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("SMS_no"));
    // Taken as written: the number rule decides, so "abc123" is never quietly 123.
    m_number->setMaxLength(RecipientList::NumberFieldChars);
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("SMS_State"));
    // Each item carries its State as data, which showRow() looks up and chosenState() reads back.
    for (RecipientList::State s :
        { RecipientList::Waiting, RecipientList::Sent, RecipientList::Failed, RecipientList::Invalid })
        m_state->addItem(RecipientList::stateText(s), int(s));
    m_personal = new QPlainTextEdit(this);
    m_personal->setObjectName(QStringLiteral("Sms_MSG"));
    m_personal->setTabChangesFocus(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("姓　　名："), m_name);
    form->addRow(QStringLiteral("号　　码："), m_number);
    form->addRow(QStringLiteral("状　　态："), m_state);
    form->addRow(QStringLiteral("个性内容："), m_personal);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Enter in a field moves on; it never presses a button behind the operator's back.
        b->setAutoDefault(false);
        return b;
    };
    m_ok = button("ComOK", QString());
    m_up = button("NOTE_UP", QStringLiteral("上一位收件人"));
    m_down = button("NOTE_DOWN", QStringLiteral("下一位收件人"));
    m_fulfill = button("ComFulfill", QStringLiteral("完成(&F)"));
    m_exit = button("ComEXIT", QStringLiteral("取消(&C)"));
    auto *steps = new QHBoxLayout;
    steps->addWidget(m_up);
    steps->addWidget(m_down);
    steps->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : { m_ok, m_fulfill, m_exit })
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(m_header);
    layout->addLayout(form);
    layout->addLayout(steps);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // A number of exactly 11 characters shows in blue; any other length goes back to the default
    // style.
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_number->setStyleSheet(t.size() == 11 ? QStringLiteral("color: blue") : QString());
    });
    connect(m_ok, &QPushButton::clicked, this, &Frm_link::ComOK_Click);
    connect(m_fulfill, &QPushButton::clicked, this, &Frm_link::ComFulfill_Click);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_up, &QPushButton::clicked, this, &Frm_link::previousRecipient);
    connect(m_down, &QPushButton::clicked, this, &Frm_link::nextRecipient);
    for (QWidget *w : std::initializer_list<QWidget *> { m_name, m_number, m_state, m_personal })
        w->installEventFilter(this);
    startAdd();
}

void Frm_link::startAdd()
{
    m_mode = Mode::Add;
    // A row of -1 means no list row is being edited.
    m_row = -1;
    setWindowTitle(QStringLiteral("添加收件人"));
    m_header->setText(windowTitle());
    m_ok->setText(QStringLiteral("添加(&A)"));
    m_up->hide();
    m_down->hide();
    // Adding starts from the first item, Waiting.
    m_state->setCurrentIndex(0);
    m_name->setFocus();
}

bool Frm_link::startChange()
{
    // The view's current row is mapped through its proxies to the list's row; no current row, or a
    // row from another model, gives -1 and leaves the dialog as it was.
    const int row = m_view ? sourceRow(m_view->currentIndex().row()) : -1;
    if (row < 0)
        return false;
    m_mode = Mode::Change;
    setWindowTitle(QStringLiteral("修改收件人"));
    m_header->setText(windowTitle());
    m_ok->setText(QStringLiteral("确定(&O)"));
    m_up->show();
    m_down->show();
    showRow(row);
    return true;
}

int Frm_link::sourceRow(int viewRow) const
{
    if (!m_view || viewRow < 0)
        return -1;
    QModelIndex index = m_view->model()->index(viewRow, 0);
    // Each proxy layer is unwound with mapToSource until a model that is not a proxy is reached.
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        index = proxy->mapToSource(index);
    // Only an index that ends on this dialog's list counts. A view over another model gives -1,
    // and so does an out-of-range view row, because its index is invalid and has no model.
    return index.model() == &m_list ? index.row() : -1;
}

int Frm_link::viewRow(int sourceRow) const
{
    // Walk the proxies from the view down to the list, then map back up.
    QList<const QAbstractProxyModel *> chain;
    // Prepending collects the chain innermost first. For example, view, then sort proxy, then
    // filter proxy, then list gives [filter, sort], so the loop below maps from the list outwards.
    const QAbstractItemModel *model = m_view->model();
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        chain.prepend(proxy);
        model = proxy->sourceModel();
    }
    QModelIndex index = m_list.index(sourceRow, 0);
    for (const QAbstractProxyModel *proxy : std::as_const(chain))
        index = proxy->mapFromSource(index);
    // A row hidden by a filtering proxy maps to an invalid index and gives -1.
    return index.isValid() ? index.row() : -1;
}

void Frm_link::showRow(int sourceRow)
{
    m_row = sourceRow;
    const RecipientList::Row &r = m_list.at(sourceRow);
    m_name->setText(r.name);
    m_number->setText(r.number);
    // A state that the box does not offer falls back to the first item, Waiting.
    m_state->setCurrentIndex(qMax(0, m_state->findData(r.state)));
    m_personal->setPlainText(r.personal);
    updateSteps();
    m_name->setFocus();
    m_name->selectAll();
}

void Frm_link::updateSteps()
{
    // The buttons follow the view's order, not the list's. For example, with 5 view rows and the
    // edited row at view row 4, down is disabled; at view row 0, up is disabled.
    const int at = m_row < 0 ? -1 : viewRow(m_row);
    m_up->setEnabled(at > 0);
    m_down->setEnabled(at >= 0 && at < m_view->model()->rowCount() - 1);
}

RecipientList::State Frm_link::chosenState() const
{
    const auto shown = RecipientList::State(m_state->currentData().toInt());
    // An Invalid choice is stored as Failed.
    return shown == RecipientList::Invalid ? RecipientList::Failed : shown;
}

bool Frm_link::ComOK_Click()
{
    // Surrounding spaces are dropped before the empty check, so a number made only of spaces is
    // refused.
    const QString number = m_number->text().trimmed();
    if (number.isEmpty()) {
        m_context.prompt->message(this, EmptyNumber, Prompt::Icon::Error, QStringLiteral("非法操作"));
        m_number->setFocus();
        return false;
    }
    RecipientList::AddResult result = RecipientList::AddResult::Empty;
    if (m_mode == Mode::Add) {
        RecipientList::Row row;
        // A number the address book knows carries the contact's name, whatever was typed.
        const QString known = DraftTable(m_context.db).contactName(number);
        row.name = known.isEmpty() ? m_name->text() : known;
        row.number = number;
        row.state = chosenState();
        row.personal = m_personal->toPlainText();
        result = m_list.add(row);
    } else if (m_row >= 0 && m_row < m_list.count()) {
        result = m_list.change(m_row, m_name->text(), number, chosenState(), m_personal->toPlainText());
    }
    if (result == RecipientList::AddResult::Duplicate) {
        m_context.prompt->information(this, DuplicateNumber);
        m_number->setFocus();
        return false;
    }
    // Any other result from add() or change() ends here quietly, without the signal.
    if (result != RecipientList::AddResult::Added)
        return false;
    emit recipientsChanged();
    if (m_mode == Mode::Change)
        updateSteps(); // a sorted list may have moved the row
    // The name is selected again so the next entry can be typed straight over it.
    m_name->setFocus();
    m_name->selectAll();
    return true;
}

void Frm_link::ComFulfill_Click()
{
    // Tries the same add or change as the first button, then closes with accept() whatever that
    // returned.
    ComOK_Click();
    accept();
}

void Frm_link::previousRecipient()
{
    step(-1);
}

void Frm_link::nextRecipient()
{
    step(1);
}

void Frm_link::step(int offset)
{
    if (m_mode != Mode::Change || m_row < 0)
        return;
    // Example: the edited row shows at view row 2, so offset 1 targets view row 3, which is mapped
    // back to its list row. A target past either end maps to -1 and nothing moves.
    const int target = viewRow(m_row) + offset;
    const int row = sourceRow(target);
    if (row < 0)
        return;
    const QModelIndex index = m_view->model()->index(target, 0);
    // The view's current index and selection follow, so the view highlights the row the form now
    // shows.
    m_view->setCurrentIndex(index);
    m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showRow(row);
}

bool Frm_link::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves to the next field, in the personal text too (a personal text is one line).
            if (watched == m_personal)
                m_ok->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // Entering a field selects its whole text; after the click has placed the caret.
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (watched == m_personal)
            QTimer::singleShot(0, m_personal, &QPlainTextEdit::selectAll);
    }
    // Only Enter is consumed above, so every other key and all focus events still reach the field.
    return QDialog::eventFilter(watched, event);
}
