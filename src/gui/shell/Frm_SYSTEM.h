#pragma once

#include <QDialog>

class QCheckBox;
struct ShellContext;

// "系统设置": the switches of SYSTEM_SET.ini and the auto-start entry.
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

    // "确定(&Y)": writes the auto-start entry and the keys, reads them back, closes.
    void confirm();

private:
    static constexpr int SwitchCount = 6;
    ShellContext &m_context;
    QCheckBox *m_boxes[SwitchCount];
};
