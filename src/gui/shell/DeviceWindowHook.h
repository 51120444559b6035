#pragma once

#include <QtGlobal>

// The device window (Frm_Connect_Set) belongs to the devices subsystem. The main window reaches
// it only through this interface, which that subsystem implements and hands to
// FrmMain::setDeviceWindow(). Without it, the device commands report that they are not there yet.
class DeviceWindowHook
{
public:
    virtual ~DeviceWindowHook() = default;

    // After the first login: load hidden, read the device list, connect all when AutoJoint is on.
    virtual void loadHidden() = 0;
    // After every login (a lock may hand over to another operator): received messages are filed
    // under the operator now logged in.
    virtual void operatorChanged() { }
    // "设备管理" on the toolbar and the small device button: show the window, not modal.
    virtual void showWindow() = 0;
    // A confirmed exit: disconnect every device.
    virtual void cutAll() = 0;
    // The main window closes: put the exit mark on the device window and unload it.
    virtual void unloadForExit() = 0;
    // Devices connected now (the stop commands ask the dispatcher while any is connected).
    virtual int connectedCount() const = 0;
    // Hands the stop of a queued message to the dispatcher, which moves it back to the pending
    // folder once no device works on it (each message is registered once).
    virtual void requestStop(qint64 messageId) { Q_UNUSED(messageId) }
};
