#pragma once

#include "core/contacts/ContactImporter.h"
#include "core/contacts/ImportTable.h"

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "导入数据设置": maps the fields of a file to the contact fields. One row per contact field, with
// the file field it takes (by position in the file, so two fields of the same name stay apart);
// a row is checked exactly when it is mapped. Opens with the fields mapped automatically from the
// header names, shows the first records as a preview, and asks what to do with mobile numbers
// already in the book. "导入(&T)" hands the mapping to the import, which says whether the dialog
// may close.
class Frm_IN_Data final : public QDialog
{
    Q_OBJECT
public:
    using ImportRequest = std::function<bool(const QList<int> &mapping, ContactImporter::DuplicatePolicy policy)>;

    static inline const QString NoField = QStringLiteral(" <无> ");
    static constexpr int PreviewRecords = 20;

    Frm_IN_Data(const ImportTable &table, ImportRequest import, QWidget *parent = nullptr);

    // For each contact field (ContactImportFields::targets()), the mapped file field or -1.
    QList<int> mapping() const { return m_mapping; }
    ContactImporter::DuplicatePolicy duplicatePolicy() const;

    QTreeWidget *fieldList() const { return m_list; }
    QComboBox *fieldChooser() const { return m_chooser; }
    QComboBox *duplicateChooser() const { return m_duplicates; }
    QPushButton *importButton() const { return m_import; }
    QTableWidget *preview() const { return m_preview; }

    // Maps the selected row to the file field at `field` (-1: unmapped).
    void mapSelected(int field);

private:
    void showRow(QTreeWidgetItem *item);
    void setRow(int row, int field);
    void startImport();

    ImportTable m_table;
    ImportRequest m_request;
    QList<int> m_mapping;
    QTreeWidget *m_list;
    QComboBox *m_chooser;
    QComboBox *m_duplicates;
    QTableWidget *m_preview;
    QPushButton *m_import;
    bool m_filling = false;
};
