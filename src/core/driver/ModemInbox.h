#pragma once

#include "DeviceKind.h"

#include <QString>
#include <QStringList>
#include <optional>

class AtTrace;

// The driver's account of the messages a device holds: which stored records are still to be read
// and to be deleted, which record is being read, and which ones the host asked to keep (never
// deleted, never read again in this session). It also takes the lines of a listing or a read apart
// into the records the driver decodes.
class ModemInbox final
{
public:
    // "+CMTI"/"+CDSI" named a new record at this storage index.
    void announce(const QString &index);
    bool hasToRead() const { return !m_readList.isEmpty(); }
    bool hasToDelete() const { return !m_deleteList.isEmpty(); }
    // The record the next read asks for.
    QString nextToRead() const { return m_readList.value(0); }
    // The next record to delete, taken off the list: a failed delete is not repeated.
    QString takeDelete();

    // A listing of every stored record begins: what was kept before is listed again.
    void startListing() { m_kept.clear(); }
    // The listing has ended: records the host kept stay on the device.
    void listingDone();
    // A read of nextToRead() begins.
    void startReading() { m_current = nextToRead(); }
    // The read has ended: the record is deleted next, unless the host kept it.
    void readDone();
    // The modem refused the record: it is passed over and left on the device.
    void skipReading();
    // The host could not store the record being listed or read: it stays on the device.
    void keepCurrent() { m_kept.append(m_current); }
    // The records kept in this session are read once more.
    void readKeptAgain();
    // The storage index of the record being listed or read.
    QString current() const { return m_current; }

    // A line of a listing or of a read that is not its final result. Returns the record to
    // decode (for a CDMA modem in text mode: the header's sender and time, then "|", then the text)
    // or nothing when the line is a record's header.
    std::optional<QString> listingLine(const QString &line, DeviceKind kind, AtTrace &trace);

private:
    QStringList m_readList;
    QStringList m_deleteList;
    QStringList m_kept;
    QString m_current;
    // The header line of the CDMA record whose text comes next.
    QString m_cdmaHeader;
};
