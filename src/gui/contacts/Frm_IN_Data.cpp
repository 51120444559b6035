/*
 * Import settings dialog that maps each contact field (one list row per ContactImportFields
 * target, in the same order) to a column of the import table's header. m_mapping holds either the
 * header index or -1 for each row. setRow() sets the row's text and check state with m_filling
 * raised, so the itemChanged handler ignores those changes. The chooser has NoField at index 0, so
 * its index is always the mapping plus one. startImport() passes the mapping and the duplicate
 * policy to the caller's request, and the dialog is accepted only if the request returns true.
 */
#include "Frm_IN_Data.h"

#include "core/contacts/ContactImportFields.h"
#include "gui/shell/ScreenRoom.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum ListColumn { FieldColumn = 0, ArrowColumn = 1, SourceColumn = 2 };
const QString Arrow = QStringLiteral("<---");

} // namespace

Frm_IN_Data::Frm_IN_Data(const ImportTable &table, ImportRequest import, QWidget *parent)
    : QDialog(parent)
    , m_table(table)
    , m_request(std::move(import))
    , m_list(new QTreeWidget(this))
    , m_chooser(new QComboBox(this))
    , m_duplicates(new QComboBox(this))
    , m_preview(new QTableWidget(this))
    , m_import(new QPushButton(QStringLiteral("导入(&T)"), this))
{
    setObjectName(QStringLiteral("Frm_IN_Data"));
    setWindowTitle(QStringLiteral("导入数据设置"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("导入Cvs文件为联系人通信录"), this);
    title->setObjectName(QStringLiteral("LblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: blue;"));

    m_list->setObjectName(QStringLiteral("LstField"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({ QStringLiteral("联系人 字段"), QStringLiteral("映射"), QStringLiteral("原文件字段") });
    const QList<ContactImportFields::Target> &targets = ContactImportFields::targets();
    for (const ContactImportFields::Target &t : targets) {
        // Row i is target i, so a row index doubles as an index into m_mapping.
        auto *item = new QTreeWidgetItem(m_list, { t.label, Arrow, QString() });
        item->setCheckState(FieldColumn, Qt::Unchecked);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_chooser->setObjectName(QStringLiteral("CmbField"));
    // NoField at index 0 shifts every header index up by one in the chooser.
    m_chooser->addItem(NoField);
    // By position: the same name twice stays two entries.
    for (const QString &name : std::as_const(m_table.header))
        m_chooser->addItem(name);

    m_duplicates->setObjectName(QStringLiteral("CmbDuplicates"));
    // The policy is stored as item data and read back by duplicatePolicy().
    m_duplicates->addItem(QStringLiteral("跳过该记录"), int(ContactImporter::DuplicatePolicy::Skip));
    m_duplicates->addItem(QStringLiteral("更新已有的联系人"), int(ContactImporter::DuplicatePolicy::Update));
    m_duplicates->addItem(QStringLiteral("两者都保留"), int(ContactImporter::DuplicatePolicy::KeepBoth));

    m_preview->setObjectName(QStringLiteral("GridPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setColumnCount(int(m_table.header.size()));
    m_preview->setHorizontalHeaderLabels(m_table.header);
    // The preview shows at most PreviewRecords records, or fewer if the table is shorter.
    const int shown = int(std::min<qsizetype>(m_table.records.size(), PreviewRecords));
    m_preview->setRowCount(shown);
    for (int r = 0; r < shown; ++r) {
        const QStringList &record = m_table.records.at(r);
        // A record shorter than the header leaves empty cells; fields beyond the header are not
        // shown.
        for (int c = 0; c < record.size() && c < m_table.header.size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(record.at(c)));
    }

    auto *note = new QLabel(
        QStringLiteral("注意：你至少选择映射“姓名”或“单位名”字段，并且若该两个字段均无内       容的记录不会被导入"),
        this);
    note->setWordWrap(true);
    auto *encoding = new QLabel(
        QStringLiteral("文件编码：%1    记录数：%2").arg(m_table.encoding).arg(m_table.records.size()), this);
    encoding->setObjectName(QStringLiteral("LblFile"));

    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    m_import->setObjectName(QStringLiteral("CmdImport"));
    m_import->setDefault(true);

    auto *chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new QLabel(QStringLiteral("原文件字段："), this));
    chooserRow->addWidget(m_chooser, 1);
    auto *duplicateRow = new QHBoxLayout;
    duplicateRow->addWidget(new QLabel(QStringLiteral("手机号码已在通信簿中时："), this));
    duplicateRow->addWidget(m_duplicates, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_list, 3);
    layout->addLayout(chooserRow);
    layout->addWidget(encoding);
    layout->addWidget(m_preview, 2);
    layout->addLayout(duplicateRow);
    layout->addWidget(note);
    layout->addLayout(buttons);
    ScreenRoom::resizeWithin(this, QSize(560, 620));

    // Every target starts unmapped. autoMap may return fewer entries than there are targets,
    // leaving the rest at -1.
    m_mapping = QList<int>(targets.size(), -1);
    const QList<int> automatic = ContactImportFields::autoMap(m_table.header);
    for (int row = 0; row < automatic.size(); ++row)
        setRow(row, automatic.at(row));

    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showRow(item); });
    // The check follows the mapping only: a click on the box selects the row and changes nothing.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Column checks are ignored, and so are changes made by setRow() itself.
        if (m_filling || column != FieldColumn)
            return;
        const int row = m_list->indexOfTopLevelItem(item);
        m_filling = true;
        // A user click on a checkbox is undone. Example: checking an unmapped row sets it back to
        // Unchecked and only makes that row current.
        item->setCheckState(FieldColumn, m_mapping.value(row, -1) >= 0 ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
        m_list->setCurrentItem(item);
    });
    // activated fires on user choices only. Index 0 (NoField) becomes -1 and unmaps the row.
    connect(m_chooser, &QComboBox::activated, this, [this](int index) { mapSelected(index - 1); });
    connect(m_import, &QPushButton::clicked, this, &Frm_IN_Data::startImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Starts on the first field. With no targets, both calls receive null, and showRow() then
    // selects NoField.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    showRow(m_list->topLevelItem(0));
}

ContactImporter::DuplicatePolicy Frm_IN_Data::duplicatePolicy() const
{
    return ContactImporter::DuplicatePolicy(m_duplicates->currentData().toInt());
}

void Frm_IN_Data::showRow(QTreeWidgetItem *item)
{
    const int row = m_list->indexOfTopLevelItem(item);
    // Example: a mapping of 2 selects chooser index 3, the third header name; -1, including for a
    // row outside the list, selects NoField.
    m_chooser->setCurrentIndex(m_mapping.value(row, -1) + 1);
}

void Frm_IN_Data::setRow(int row, int field)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item)
        return;
    // An out-of-range field is stored as -1, so a bad automatic match leaves the row unmapped.
    if (field < 0 || field >= m_table.header.size())
        field = -1;
    m_mapping[row] = field;
    m_filling = true;
    item->setText(SourceColumn, field < 0 ? QString() : m_table.header.at(field));
    item->setCheckState(FieldColumn, field < 0 ? Qt::Unchecked : Qt::Checked);
    m_filling = false;
}

void Frm_IN_Data::mapSelected(int field)
{
    // With no current row, the choice is dropped.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0)
        return;
    setRow(row, field);
    showRow(m_list->currentItem());
}

void Frm_IN_Data::startImport()
{
    // Without a request, the button does nothing; when the request returns false, the dialog stays
    // open.
    if (m_request && m_request(m_mapping, duplicatePolicy()))
        accept();
}
