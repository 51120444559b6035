#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class RecipientList;
struct ShellContext;

// "筛选号码": removes from the editor's recipient list every number that ends in one of up to five
// digit strings.
class frmFilter final : public QDialog
{
    Q_OBJECT
public:
    frmFilter(ShellContext &context, RecipientList &recipients, QWidget *parent = nullptr);

    QList<QLineEdit *> conditions() const { return m_conditions; }
    // "过滤": removes the matching rows, closes the window and reports completion.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShellContext &m_context;
    RecipientList &m_recipients;
    QList<QLineEdit *> m_conditions;
};
