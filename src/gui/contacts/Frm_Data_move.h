#pragma once

#include <QDialog>

class ContactTables;
class QTreeWidget;
class QTreeWidgetItem;

// "请选择要移至的目录：": the directory chooser, used to move contacts and to pick the contact
// editor's directory. The caller sets the caption. The tree shows the root and every directory.
class Frm_Data_move final : public QDialog
{
    Q_OBJECT
public:
    static inline const QString RootText = QStringLiteral(" 联系人资料（根目录）");

    Frm_Data_move(const ContactTables &tables, const QString &caption, QWidget *parent = nullptr);

    // The selected directory (0 for the root), -1 when nothing is selected; and its text.
    qint64 selectedId() const;
    QString selectedName() const;
    // Selects the node of the directory; false when the tree has none.
    bool selectDirectory(qint64 id);

    // "确认": closes with the selection; without one it does nothing.
    void confirm();

private:
    QTreeWidget *m_tree;
};
