/*
 * Takes and puts back the undo copy of the dispatcher's state around one event: the event's own
 * device, each parked device still in the map, and every shared field. Devices added or removed in
 * between are left as they are.
 */
#include "DispatchState.h"

DispatchState::Snapshot DispatchState::snapshot(int device) const
{
    Snapshot s;
    // A device number not in the map, 0 included, leaves the optional empty, so restore() skips
    // it.
    if (const auto it = devices.find(device); it != devices.end())
        s.device.emplace(device, it->second);
    for (int parked : parkedDevices)
        if (const auto it = devices.find(parked); it != devices.end())
            s.parked.append({ parked, it->second });
    s.sendSlots = sendSlots;
    s.activeAssignments = activeAssignments;
    s.lastQueueCount = lastQueueCount;
    s.acceptingWork = acceptingWork;
    s.parkedDevices = parkedDevices;
    s.stopIds = stopIds;
    s.queueCount = queueCount;
    return s;
}

void DispatchState::restore(Snapshot &&before)
{
    auto put = [this](std::pair<int, Device> &kept) {
        // Only entries still in the map get their old values back; a device removed since the
        // snapshot is not recreated.
        if (const auto it = devices.find(kept.first); it != devices.end())
            it->second = std::move(kept.second);
    };
    if (before.device)
        put(*before.device);
    for (auto &kept : before.parked)
        put(kept);
    sendSlots = std::move(before.sendSlots);
    activeAssignments = before.activeAssignments;
    lastQueueCount = before.lastQueueCount;
    acceptingWork = before.acceptingWork;
    parkedDevices = std::move(before.parkedDevices);
    stopIds = std::move(before.stopIds);
    queueCount = before.queueCount;
}
