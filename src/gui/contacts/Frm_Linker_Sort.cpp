/*
 * Lists every stored category as a checkable row, and adds or deletes categories in the store at
 * once, not when the dialog is accepted. Each row keeps its category ID under IdRole, so deleting
 * works from IDs while sortText reads only the visible names. The constructor fills the list from
 * m_tables.categories(); addCategory and deleteChecked keep the list and the table in step; the
 * caller reads sortText after 确定 accepts the dialog.
 */
#include "Frm_Linker_Sort.h"

#include "core/contacts/ContactTables.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/Prompt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data role under which each row keeps its category ID.
constexpr int IdRole = Qt::UserRole;
const QString DefaultName = QStringLiteral("输入类别");

// Appends an unchecked, checkable row named after the category and tags it with its ID.
QTreeWidgetItem *entry(QTreeWidget *list, const ContactTables::Category &category)
{
    auto *item = new QTreeWidgetItem(list, { category.name });
    item->setData(0, IdRole, category.id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

} // namespace

Frm_Linker_Sort::Frm_Linker_Sort(ContactTables &tables, Prompt &prompt, QWidget *parent)
    : QDialog(parent)
    , m_tables(tables)
    , m_prompt(prompt)
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("Frm_Linker_Sort"));
    setWindowTitle(QStringLiteral("类别选择"));
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setHeaderLabels({ QStringLiteral("类别") });
    m_list->setRootIsDecorated(false);

    auto *add = new QPushButton(QStringLiteral("添加(&A)"), this);
    add->setObjectName(QStringLiteral("Command_Add"));
    auto *remove = new QPushButton(QStringLiteral("删除(&D)"), this);
    remove->setObjectName(QStringLiteral("Command_Del"));
    auto *top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(remove);
    top->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    DialogButtons buttons(this);
    buttons.ok->setText(QStringLiteral("确定"));
    buttons.cancel->setText(QStringLiteral("取消"));
    layout->addLayout(buttons.row);
    connect(add, &QPushButton::clicked, this, &Frm_Linker_Sort::addCategory);
    connect(remove, &QPushButton::clicked, this, &Frm_Linker_Sort::deleteChecked);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(300, 360);

    for (const ContactTables::Category &c : m_tables.categories())
        entry(m_list, c);
}

void Frm_Linker_Sort::addCategory()
{
    const std::optional<QString> name
        = m_prompt.input(this, QStringLiteral("添加类别"), QStringLiteral("请输入，要添加的类别。"), DefaultName);
    // Cancel, an empty name or the unchanged default text all mean nothing is added.
    if (!name || name->isEmpty() || *name == DefaultName)
        return;
    const qint64 id = m_tables.addCategory(*name);
    // The store returns a positive ID on success; zero or a negative value means the row was not
    // written, and the list stays unchanged.
    if (id <= 0) {
        m_prompt.error(this, QStringLiteral("类别没有保存：%1").arg(m_tables.lastError()));
        return;
    }
    entry(m_list, { id, *name });
}

void Frm_Linker_Sort::deleteChecked()
{
    if (!m_prompt.ask(this, QStringLiteral("确定要删除所选择的记录吗？")))
        return;
    // Walks from the last row back to the first, because deleting an item shifts the indexes of
    // the rows after it.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        // A row that is gone already (another workstation) leaves the list as well.
        m_tables.deleteCategory(item->data(0, IdRole).toLongLong());
        // The row leaves the list whatever deleteCategory reports.
        delete item;
    }
}

QString Frm_Linker_Sort::sortText() const
{
    QString text;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            text += item->text(0) + QStringLiteral(" ,");
    }
    // Drops the trailing comma: "朋友 ,同事 ," becomes "朋友 ,同事 ". On an empty string chop does
    // nothing, so the result stays empty.
    text.chop(1);
    return text;
}
