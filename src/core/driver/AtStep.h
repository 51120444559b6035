#pragma once

#include "DeviceKind.h"

#include <QString>

// The steps of the driver's AT session (bringing a device up, reading and deleting what it
// received, sending a piece) and the command each one writes, by kind of device.
class AtStep final
{
public:
    enum class Id {
        None,
        EchoOff,
        PduMode,
        ServiceCentre,
        Storage,
        ListAll,
        DeleteStored,
        InitAck,
        Indications,
        ReadNew,
        DeleteNew,
        AckNew,
        Send1,
        Send2,
        Escape, // a text entry cancelled with ESC: waits briefly for the modem's answer to it
    };

    // What a command depends on beyond its step.
    struct Context
    {
        DeviceKind kind = DeviceKind::GsmPhone;
        QString serviceCentre; // for AT+CSCA
        bool statusReports = false; // asked for with every piece
        QString readIndex; // the record AT+CMGR reads
        QString deleteIndex; // the record AT+CMGD deletes
        QString pduLength; // AT+CMGS's length of the piece in hand
    };

    // The step's name as the device window shows it; empty for None.
    static QString name(Id step);
    // The command line of the step, without its carriage return; empty where the step writes no
    // command (the text of a piece, a cancelled entry, a delete with nothing to delete).
    static QString command(Id step, const Context &context);

private:
    AtStep() = delete;
};
