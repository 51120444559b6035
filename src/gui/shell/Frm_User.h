#pragma once

#include "core/shell/OperatorRights.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ShellContext;

// "操作员及权限维护": super users add, change and delete operators and set their rights. A
// stored password is never shown: the password box starts empty, and saving leaves the password
// as it was unless something is typed.
class Frm_User final : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_User(ShellContext &context, QWidget *parent = nullptr);

    QTreeWidget *ListView1() const { return m_list; }
    QLineEdit *User() const { return m_name; }
    QLineEdit *User_PWD() const { return m_password; }
    QCheckBox *rightBox(Right right) const { return m_rights[int(right)]; }
    QToolButton *VsN_Add_data() const { return m_add; }
    QToolButton *VsN_Edit_data() const { return m_edit; }
    QToolButton *VsN_Save_data() const { return m_save; }
    QToolButton *VsN_Del_data() const { return m_delete; }

    void addOrCancel();
    void editOrCancel();
    void save();
    void removeSelected();
    void reject() override;

    // The question before a delete names the operator the row stands for.
    static QString deleteQuestion(const QString &name, qint64 id);

protected:
    // Delete in the list deletes the chosen operator.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { Idle, Adding, Editing };

    void loadList();
    void showOperator(QTreeWidgetItem *item);
    void setMode(Mode mode);
    void tickAll(bool ticked);
    qint64 selectedId() const;
    static QString idText(qint64 id);

    ShellContext &m_context;
    Mode m_mode = Mode::Idle;
    QTreeWidget *m_list;
    QLineEdit *m_name;
    QLineEdit *m_password;
    std::array<QCheckBox *, OperatorRights::Count> m_rights {};
    QPushButton *m_all;
    QPushButton *m_none;
    QToolButton *m_add;
    QToolButton *m_edit;
    QToolButton *m_save;
    QToolButton *m_delete;
    QToolButton *m_close;
};
