#pragma once

#include "gui/shell/DeviceWindowHook.h"

#include <QWidget>
#include <memory>

class AAequipment;
class DeviceManager;
class FrmMain;
class QAction;
class QLabel;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ShellContext;

// The device window: the list of GSM/CDMA devices with their state, the device dialog, connect and
// disconnect. It lives hidden from the first login to exit; closing it only hides it.
class Frm_Connect_Set final : public QWidget, public DeviceWindowHook
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("GSM/CDMA设备管理");

    Frm_Connect_Set(ShellContext &context, FrmMain &main, QWidget *parent = nullptr);
    ~Frm_Connect_Set() override;

    DeviceManager &devices() { return *m_devices; }

    // DeviceWindowHook
    void loadHidden() override;
    void showWindow() override;
    void cutAll() override;
    void unloadForExit() override;
    int connectedCount() const override;

    // Commands of the window, also reached by tests.
    void addDevice();
    void editDevice();
    void deleteDevice();
    void Joint_Sub(bool open, int n);
    bool SAVE_JointEquipment();

    QTreeWidget *JointEquipment() const { return m_list; }
    AAequipment *dialog() const { return m_dialog; }
    QString panelText(int panel) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void fillList();
    void updateRow(int n);
    void updateCounts(int total, int connected, int unconnected);
    void itemChanged(QTreeWidgetItem *item, int column);
    int selectedDevice() const;
    QTreeWidgetItem *itemFor(int n) const;
    void dialogConfirmed();
    void setTopmost(bool on);
    void placeTopRight();
    void runInfraredInstaller();
    void contextMenu(const QPoint &pos);
    void everySecond();

    ShellContext &m_context;
    FrmMain &m_main;
    std::unique_ptr<DeviceManager> m_devices;
    QTreeWidget *m_list = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_connectAll = nullptr;
    QToolButton *m_cutAll = nullptr;
    QAction *m_autoJoint = nullptr;
    QAction *m_jointTop = nullptr;
    QLabel *m_panels[3] = {};
    AAequipment *m_dialog = nullptr;
    QTimer *m_every = nullptr;
    bool m_filling = false;
    bool m_exitMark = false;
    bool m_loaded = false;
};
