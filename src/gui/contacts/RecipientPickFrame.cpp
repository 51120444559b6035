/*
 * Builds the picker's recipient frame and keeps its tree and the model's in-list marks in step.
 * add marks a contact in the model and appends an item carrying its ID and number; remove deletes
 * every item with that ID and clears the mark. The three buttons only re-emit signals, so the
 * owning window decides what they do, while a double-click on an item removes it directly. picked
 * reads the numbers back from the items' stored data, not from the displayed cells.
 */
#include "RecipientPickFrame.h"

#include "ContactIconModel.h"
#include "core/contacts/ContactListModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data roles on column 0. remove and picked read back through them rather than through the
// displayed text.
constexpr int IdRole = Qt::UserRole; // the contact's ID
constexpr int NumberRole = Qt::UserRole + 1; // the mobile number (the row's tag)
} // namespace

RecipientPickFrame::RecipientPickFrame(ContactListModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("Frame3"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    auto *buttons = new QVBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral(">>"), this);
    addButton->setObjectName(QStringLiteral("Cmd_Accede"));
    addButton->setToolTip(QStringLiteral("添加到“收件人列表”"));
    auto *removeButton = new QPushButton(QStringLiteral("<<"), this);
    removeButton->setObjectName(QStringLiteral("Cmd_Remove"));
    removeButton->setToolTip(QStringLiteral("从“收件人列表”删除"));
    buttons->addStretch();
    for (QPushButton *b : { addButton, removeButton }) {
        b->setAutoDefault(false);
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    row->addLayout(buttons);

    auto *side = new QVBoxLayout;
    auto *hand = new QPushButton(QStringLiteral("导入-->收件人列表"), this);
    hand->setObjectName(QStringLiteral("Cmd_Import_List"));
    hand->setAutoDefault(false);
    side->addWidget(hand);
    m_recipients = new QTreeWidget(this);
    m_recipients->setObjectName(QStringLiteral("ListView2"));
    m_recipients->setHeaderLabels({ QStringLiteral("联系人"), QStringLiteral("手机") });
    m_recipients->setRootIsDecorated(false);
    m_recipients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_recipients->setMinimumWidth(220);
    side->addWidget(m_recipients, 1);
    m_count = new QLabel(QStringLiteral("共 0 人"), this);
    m_count->setObjectName(QStringLiteral("Label_Count"));
    side->addWidget(m_count);
    row->addLayout(side);

    connect(addButton, &QPushButton::clicked, this, &RecipientPickFrame::addRequested);
    connect(removeButton, &QPushButton::clicked, this, &RecipientPickFrame::removeRequested);
    connect(hand, &QPushButton::clicked, this, &RecipientPickFrame::handOverRequested);
    connect(m_recipients, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { remove(item->data(0, IdRole).toLongLong()); });
}

bool RecipientPickFrame::isEmpty() const
{
    return m_recipients->topLevelItemCount() == 0;
}

void RecipientPickFrame::add(int row)
{
    const ContactListModel::Row contact = m_model.rowAt(row);
    const QString number = contact.cells.at(ContactListModel::MobileColumn).trimmed();
    // Rows with ID 0, with only spaces in the mobile cell, or already marked in the model are
    // skipped, so a second ">>" on the same contact adds nothing.
    if (contact.id == 0 || number.isEmpty() || m_model.isInList(contact.id))
        return;
    m_model.setInList(contact.id, true);
    auto *item = new QTreeWidgetItem(m_recipients, { contact.cells.at(ContactListModel::NameColumn), number });
    item->setData(0, IdRole, contact.id);
    item->setData(0, NumberRole, number);
    item->setIcon(0, ContactIconModel::sexIcon(contact.sex));
}

void RecipientPickFrame::remove(qint64 contactId)
{
    // Walks backwards because takeTopLevelItem shifts the later items up; walking forwards would
    // skip the item after each removed one.
    for (int i = m_recipients->topLevelItemCount() - 1; i >= 0; --i) {
        if (m_recipients->topLevelItem(i)->data(0, IdRole).toLongLong() == contactId)
            delete m_recipients->takeTopLevelItem(i);
    }
    // The mark is cleared even when no item carried that ID.
    m_model.setInList(contactId, false);
    updateCount();
}

void RecipientPickFrame::removeSelected()
{
    // IDs are collected first so no item is read after remove has deleted it, as would happen when
    // two selected items share an ID.
    QList<qint64> ids;
    for (const QTreeWidgetItem *item : m_recipients->selectedItems())
        ids << item->data(0, IdRole).toLongLong();
    for (qint64 id : ids)
        remove(id);
    updateCount();
}

void RecipientPickFrame::updateCount()
{
    m_count->setText(QStringLiteral("共 %1 人").arg(m_recipients->topLevelItemCount()));
}

QList<RecipientList::Row> RecipientPickFrame::picked() const
{
    QList<RecipientList::Row> rows;
    QSet<QString> numbers;
    // Numbers are deduplicated in frame order: with items A and B both holding the same mobile
    // number, only one row, named A, is returned. Items with an empty number are skipped.
    for (int i = 0; i < m_recipients->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_recipients->topLevelItem(i);
        const QString number = item->data(0, NumberRole).toString();
        if (number.isEmpty() || numbers.contains(number))
            continue;
        numbers.insert(number);
        RecipientList::Row row;
        row.name = item->text(0);
        row.number = number;
        rows << row;
    }
    return rows;
}
