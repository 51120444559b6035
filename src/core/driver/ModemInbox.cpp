/*
 * Tracks a device's stored records in three index lists: records to read, records to delete, and
 * records the host kept. Indexes come from announce() or from the "+CMGL" lines of a listing;
 * reads take the first entry of the read list, and readDone moves it to the delete list unless
 * keepCurrent marked it meanwhile. listingDone removes kept records from the delete list, and
 * takeDelete hands them out one at a time. listingLine separates record headers from text lines
 * and, for a CDMA modem, prefixes each text with a header built from the preceding header line.
 */
#include "ModemInbox.h"

#include "AtArgument.h"
#include "AtTrace.h"
#include "core/base/Clock.h"

#include <QDateTime>

namespace {

// Field n (from 1) of a comma-separated answer line.
QString field(const QString &line, int n)
{
    // Fields are counted from 1, so field(line, 1) is the text before the first comma; a missing
    // field gives an empty string.
    return line.section(QLatin1Char(','), n - 1, n - 1);
}

QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
}

} // namespace

void ModemInbox::announce(const QString &index)
{
    // A repeated announcement of a queued index adds nothing.
    if (AtArgument::isStorageIndex(index) && !m_readList.contains(index))
        m_readList.append(index);
}

QString ModemInbox::takeDelete()
{
    return m_deleteList.isEmpty() ? QString() : m_deleteList.takeFirst();
}

void ModemInbox::listingDone()
{
    // Every listed index was queued for deletion by listingLine; kept ones come off only now,
    // after the whole listing.
    for (const QString &kept : std::as_const(m_kept))
        m_deleteList.removeAll(kept);
}

void ModemInbox::readDone()
{
    if (m_readList.isEmpty())
        return;
    const QString index = m_readList.takeFirst();
    // The first entry is the one startReading made current.
    if (!m_kept.contains(index))
        m_deleteList.append(index);
}

void ModemInbox::skipReading()
{
    if (!m_readList.isEmpty())
        m_readList.removeFirst();
}

void ModemInbox::readKeptAgain()
{
    // The kept list is cleared after requeueing, so a record kept again is added once more by
    // keepCurrent.
    for (const QString &index : std::as_const(m_kept))
        if (!m_readList.contains(index))
            m_readList.append(index);
    m_kept.clear();
}

std::optional<QString> ModemInbox::listingLine(const QString &line, DeviceKind kind, AtTrace &trace)
{
    const bool cdma = kind == DeviceKind::CdmaModem;
    if (line.startsWith(QLatin1String("+CMGL"))) {
        // mid(6) skips "+CMGL:"; the index is the first field, e.g. "+CMGL: 3,..." gives "3".
        m_current = line.mid(6).section(QLatin1Char(','), 0, 0).trimmed();
        // An index that is not a number never goes into AT+CMGD.
        if (AtArgument::isStorageIndex(m_current))
            m_deleteList.append(m_current);
        else
            trace.note(QStringLiteral("listed record without a usable index: %1").arg(line));
        if (cdma) {
            const QDateTime now = Clock::now();
            // The date and time are taken from Clock at listing time, not from the line.
            m_cdmaHeader = withoutQuotes(field(line, 3)) + QLatin1Char(',') + now.toString(QStringLiteral("yyyy-MM-dd"))
                + QLatin1Char(',') + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(',') + field(line, 5)
                + QLatin1Char('|');
        }
        return std::nullopt;
    }
    if (line.startsWith(QLatin1String("+CMGR"))) {
        if (cdma) {
            // Field 2 is the sender and "20" is put before the date, so "yy/MM/dd" becomes
            // "20yy-MM-dd"; field 6 lands where decodeCdmaRecord reads the character width.
            m_cdmaHeader = withoutQuotes(field(line, 2)) + QStringLiteral(",20")
                + withoutQuotes(field(line, 3)).replace(QLatin1Char('/'), QLatin1Char('-')) + QLatin1Char(',')
                + withoutQuotes(field(line, 4)).remove(QLatin1Char(' ')) + QLatin1Char(',') + field(line, 6)
                + QLatin1Char('|');
        }
        return std::nullopt;
    }
    // Any other line holding "+" yields no record.
    if (line.contains(QLatin1Char('+')))
        return std::nullopt;
    if (!cdma)
        return line;
    const QString record = m_cdmaHeader + line;
    // Cleared so that a further text line without a new header line is not given the old header.
    m_cdmaHeader.clear();
    return record;
}
