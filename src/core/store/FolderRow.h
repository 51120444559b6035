#pragma once

#include <QString>

// One message as a folder list shows it: its SJNote columns and the first of its NUM_INFO rows
// (the sender of a received message, the first recipient of an outgoing one).
struct FolderRow
{
    qint64 id = 0;
    int infoSort = 0;
    int readState = 0;
    int delState = 0;
    QString sendInfo;
    QString saDateTime; // as stored, "yyyy-MM-dd HH:mm:ss"
    QString timmingSend; // as stored; daily messages on the zero date
    int sendOder = 0;
    int yxDays = 0;
    int freeInfo = 0;
    qint64 sendWf = 0;
    qint64 sendYf = 0;
    qint64 sendErr = 0;
    QString userName;
    QString firstName; // NUM_INFO.Client_Name of the first number row
    QString firstNumber; // NUM_INFO.HandSet_NO of the first number row
    // Sent messages only: recipients whose delivery reports say delivered, and recipients a
    // report was asked for.
    qint64 delivered = 0;
    qint64 reportsAsked = 0;

    qint64 total() const { return sendWf + sendYf + sendErr; }
};
