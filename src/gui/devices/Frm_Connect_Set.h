#pragma once

#include "gui/shell/DeviceWindowHook.h"

#include <QWidget>

class AAequipment;
class DeviceMirror;
class EngineThread;
class FrmMain;
class QAction;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ShellContext;

// The device window: the list of GSM/CDMA devices with their state, the device dialog, connect and
// disconnect, over the sending engine's device registry. It shows the engine thread's mirror of the
// registry and sends its commands to that thread, so it never waits for the engine. It lives hidden
// from the first login to exit; closing it only hides it.
class Frm_Connect_Set final : public QWidget, public DeviceWindowHook
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("GSM/CDMA设备管理");

    // The columns of the device list, in their order.
    enum Column : int {
        PortColumn,
        StateColumn,
        SentColumn,
        TypeColumn,
        SpeedColumn,
        NetworkColumn,
        CentreColumn,
        RateColumn,
        ResendColumn,
        ReconnectColumn,
        ColumnCount
    };

    Frm_Connect_Set(ShellContext &context, FrmMain &main, EngineThread &engine, QWidget *parent = nullptr);
    ~Frm_Connect_Set() override;

    const DeviceMirror &devices() const;

    // DeviceWindowHook
    void loadHidden() override;
    void operatorChanged() override;
    void showWindow() override;
    void cutAll() override;
    void unloadForExit() override;
    int connectedCount() const override;
    void requestStop(qint64 messageId) override;

    // Commands of the window, also reached by tests.
    void addDevice();
    void editDevice();
    void deleteDevice();
    void Joint_Sub(bool open, int n);
    void SAVE_JointEquipment();

    QTreeWidget *JointEquipment() const { return m_list; }
    AAequipment *dialog() const { return m_dialog; }
    QString panelText(int panel) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void fitColumns();
    void fillList();
    void updateRow(int n);
    void updateCounts(int total, int connected, int unconnected);
    void showListProblems();
    void itemChanged(QTreeWidgetItem *item, int column);
    int selectedDevice() const;
    QTreeWidgetItem *itemFor(int n) const;
    void dialogConfirmed();
    void setTopmost(bool on);
    // Inside the screen, beside the main window's menus and tool bar rather than over them.
    void place();
    void runInfraredInstaller();
    void contextMenu(const QPoint &pos);

    ShellContext &m_context;
    FrmMain &m_main;
    EngineThread &m_engine;
    DeviceMirror &m_devices;
    QTreeWidget *m_list = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_connectAll = nullptr;
    QToolButton *m_cutAll = nullptr;
    QAction *m_autoJoint = nullptr;
    QAction *m_jointTop = nullptr;
    QLabel *m_panels[3] = {};
    QLabel *m_storeState = nullptr;
    QLabel *m_listProblems = nullptr;
    AAequipment *m_dialog = nullptr;
    bool m_filling = false;
    bool m_exitMark = false;
    bool m_placed = false;
    // The device the dialog has just added, selected once the engine's list arrives with it.
    int m_selectAfterReset = 0;
};
