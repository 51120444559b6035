#pragma once

#include "SendSlot.h"

#include <QList>
#include <map>
#include <optional>
#include <utility>

class SmsSDK;

// What the dispatcher knows in memory between events: the devices and what each does, the slots of
// the messages being sent, and the queue as last seen. An event that the database refuses is undone
// here as well: snapshot() keeps what the event may change, restore() puts it back.
struct DispatchState
{
    // What a device does for the dispatcher: it asks for work on its idle polls (Free), sends the
    // numbers of one slot (Working), or waits until every device moves to a new head (Parked).
    enum class WorkState { Free, Working, Parked };

    struct Device
    {
        SmsSDK *sdk = nullptr;
        QList<MessageCodes::NumberGroup> groups;
        WorkState state = WorkState::Free;
        int slot = -1; // the slot's index while Working
        qint64 inFlight = 0; // NUM_INFO.ID of the number with the device; 0: none
    };

    // What an event may change, kept for its undo.
    struct Snapshot
    {
        std::optional<std::pair<int, Device>> device;
        QList<std::pair<int, Device>> parked;
        QList<SendSlot> sendSlots;
        int activeAssignments = 0;
        qint64 lastQueueCount = 0;
        bool acceptingWork = true;
        QList<int> parkedDevices;
        QList<qint64> stopIds;
        qint64 queueCount = 0;
    };

    std::map<int, Device> devices;
    QList<SendSlot> sendSlots;
    int activeAssignments = 0;
    qint64 lastQueueCount = 0;
    bool acceptingWork = true;
    QList<int> parkedDevices;
    QList<qint64> stopIds;
    qint64 queueCount = 0;

    // An event changes its own device (`device`, 0 for none), the parked ones when all move to a
    // new head, and the rest of the state; devices that come or go meanwhile are not undone.
    Snapshot snapshot(int device) const;
    void restore(Snapshot &&before);
};
