#pragma once

#include "core/memo/Memo.h"
#include "core/memo/MemoTable.h"
#include "core/shell/OperatorRights.h"

#include <QDialog>
#include <optional>

class PrintPreview;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ctlKalender;
struct ShellContext;

// "备忘事务": the memo list with its three views (pending, past, the calendar), the search bar and
// the commands on memos.
class Frm_RuChang final : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Ready = QStringLiteral("就绪");
    static inline const QString ExportText = QStringLiteral("正在导出EXCEL中…………");
    static inline const QString DeleteQuestion = QStringLiteral("确定要删除所选择的记录吗？");

    explicit Frm_RuChang(ShellContext &context, QWidget *parent = nullptr);
    ~Frm_RuChang() override;

    // Refills the list from the current condition (MemoListCondition).
    void Load_listBWI();
    // The three views.
    void Vs_StayAffair_Click();
    void Vs_AnnalsAffair_Click();
    void Vs_ctlKalender_Click();

    void search();
    void allRecords();
    void addMemo();
    void editMemo();
    void deleteMemos();
    void exportMemos();
    void printMemos();

    // What the editor opened from this window works with.
    qint64 currentId() const;
    bool currentIsFirst() const;
    bool currentIsLast() const;
    // Moves the selection one row down (+1) or up (-1); false at either end.
    bool moveCurrent(int step);
    // Shows a saved memo: a new row for an added one, else its row updated.
    void memoSaved(const Memo &memo, bool added);

    QTreeWidget *ListBWI() const { return m_list; }
    ctlKalender *kalender() const { return m_kalender; }
    const MemoTable::Filter &condition() const { return m_condition; }
    QString statusText(int panel) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolBar();
    QWidget *buildSearchBar();
    QToolButton *toolButton(const QString &name, const QString &text, const QString &tip);
    void showList(bool list);
    void setRow(QTreeWidgetItem *item, const Memo &memo);
    bool allowed(Right right);
    QList<Memo> conditionMemos();
    void openEditor(const std::optional<Memo> &memo);

    ShellContext &m_context;
    MemoTable::Filter m_condition;
    QTreeWidget *m_list;
    QWidget *m_searchBar = nullptr;
    QComboBox *m_field = nullptr;
    QLineEdit *m_text = nullptr;
    ctlKalender *m_kalender;
    QToolButton *m_stay = nullptr;
    QToolButton *m_annals = nullptr;
    QToolButton *m_calendar = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_print = nullptr;
    QList<QLabel *> m_panels;
    PrintPreview *m_preview = nullptr;
};
