/*
 * A modal directory chooser. The constructor builds the whole tree once from
 * tables.directoryTree(), under a root item that carries ContactTables::RootId. The current item
 * counts as chosen only while it is also selected. confirm() is connected to the OK button and
 * accepts only when selectedId() is not negative. DirectoryActions::chooseDirectory checks the
 * same condition after the dialog closes.
 */
#include "Frm_Data_move.h"

#include "core/contacts/ContactTables.h"
#include "gui/shell/DialogButtons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int IdRole = Qt::UserRole;

} // namespace

Frm_Data_move::Frm_Data_move(const ContactTables &tables, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("Frm_Data_move"));
    setWindowTitle(caption);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择要移至的目录："), this));
    layout->addWidget(m_tree, 1);
    DialogButtons buttons(this);
    buttons.ok->setText(QStringLiteral("确认"));
    buttons.cancel->setText(QStringLiteral("取消"));
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &Frm_Data_move::confirm);
    resize(360, 420);

    // A wait cursor is shown while the tree is built. It must stay paired with the restore below,
    // since nothing between them returns early.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QStyle *style = QApplication::style();
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
    auto *root = new QTreeWidgetItem(m_tree, { RootText });
    root->setData(0, IdRole, ContactTables::RootId);
    root->setIcon(0, style->standardIcon(QStyle::SP_DriveHDIcon));
    // The hash is seeded with the root, so root-level directories hang under the root item, unlike
    // in DirectoryPane.
    QHash<qint64, QTreeWidgetItem *> nodes { { ContactTables::RootId, root } };
    // directoryTree() puts parents first, so every parent node is already there.
    for (const ContactTables::Directory &d : tables.directoryTree()) {
        QTreeWidgetItem *parentNode = nodes.value(d.parentId);
        // A directory whose parent was not placed is skipped, together with its subtree.
        if (!parentNode)
            continue;
        auto *node = new QTreeWidgetItem(parentNode, { d.name });
        node->setData(0, IdRole, d.id);
        node->setIcon(0, closed);
        nodes.insert(d.id, node);
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
    QGuiApplication::restoreOverrideCursor();
}

qint64 Frm_Data_move::selectedId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // A current item that is not selected gives -1, so confirm() refuses it. The root gives
    // RootId.
    return item && item->isSelected() ? item->data(0, IdRole).toLongLong() : -1;
}

QString Frm_Data_move::selectedName() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

bool Frm_Data_move::selectDirectory(qint64 id)
{
    // Searches in tree order and makes the first match current.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, IdRole).toLongLong() == id) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void Frm_Data_move::confirm()
{
    if (selectedId() >= 0)
        accept();
}
