#pragma once

#include <QDialog>

class DeviceWindowHook;
class QLabel;
class QListWidget;
class QPushButton;
struct ShellContext;

// "数据库备份": the restore dialog. Lists the copies in the data folder with their date and size;
// "确认" checks the chosen one, asks, and copies it in. Accepted only after a restore succeeded, so
// that the caller knows to refresh what shows the old data.
class Frm_Beifen final : public QDialog
{
    Q_OBJECT
public:
    Frm_Beifen(ShellContext &context, DeviceWindowHook *devices, QWidget *parent = nullptr);

    // Fills the list anew from the data folder.
    void loadCandidates();
    void confirm();

    QLabel *Label3() const { return m_heading; }
    QListWidget *ComboDataS() const { return m_list; }
    QPushButton *EnterOK() const { return m_ok; }

    static inline const QString ChooseText = QStringLiteral("请选择要恢复的数据库！");
    static inline const QString Question = QStringLiteral("恢复备份，会覆盖当前数据库，确定要恢复吗?");
    static inline const QString DoneText = QStringLiteral("恢复备份成功！");
    static inline const QString RestoringText = QStringLiteral("请稍候，正在恢复数据库中……");
    static inline const QString UnchangedText = QStringLiteral("当前数据库没有改变。");
    static QString failedText(int code, const QString &error);
    // While devices are connected the dispatcher holds numbers of the current data.
    static inline const QString DevicesBusyText
        = QStringLiteral("当前有GSM/CDMA设备处于连接状态，不能恢复数据库。请先在“设备管理”中断开所有设备。");
    static bool devicesBusy(const DeviceWindowHook *devices);

private:
    ShellContext &m_context;
    DeviceWindowHook *m_devices;
    QLabel *m_heading;
    QListWidget *m_list;
    QPushButton *m_ok;
};
