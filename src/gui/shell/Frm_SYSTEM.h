#pragma once

#include <QDialog>

class DatabaseGroup;
class QCheckBox;
struct ShellContext;

// "系统设置": the switches of SYSTEM_SET.ini, the auto-start entry and the database the program uses.
class Frm_SYSTEM final : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_SYSTEM(ShellContext &context, QWidget *parent = nullptr);

    QCheckBox *Check1() const { return m_boxes[0]; }
    QCheckBox *Check3() const { return m_boxes[1]; }
    QCheckBox *Check4() const { return m_boxes[2]; }
    QCheckBox *Check5() const { return m_boxes[3]; }
    QCheckBox *Check6() const { return m_boxes[4]; }
    QCheckBox *longSmsBox() const { return m_boxes[5]; }
    DatabaseGroup *databaseGroup() const { return m_database; }

    // "确定(&Y)": writes the auto-start entry and the keys, reads them back, writes the [Database]
    // section when it changed, closes.
    void confirm();

private:
    bool saveDatabase();

    static constexpr int SwitchCount = 6;
    ShellContext &m_context;
    QCheckBox *m_boxes[SwitchCount];
    DatabaseGroup *m_database = nullptr;
};
