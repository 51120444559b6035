/*
 * Loads a phone-number prefix table from an entry inside a jar and answers longest-prefix queries
 * on it. fromJar reads the entry into memory through minizip, and parse strips the Java
 * object-stream framing with blockData. A DataInput cursor then reads the table, in one of two
 * layouts, into m_entries and m_lengths. DataInput keeps a sticky failed flag, so parse can read
 * every field without checking each one and tests the flag once at the end. lookup depends on
 * parse having sorted m_lengths longest first.
 */
#include "PrefixMap.h"

#include <QFile>
#include <algorithm>
#include <minizip/unzip.h>

namespace {

// Cap on an entry's uncompressed size, checked before any buffer for the entry is allocated.
constexpr int MaxEntrySize = 64 * 1024 * 1024;

// Reads the big-endian values a Java DataOutput writes; any read past the end marks it failed.
class DataInput
{
public:
    explicit DataInput(QByteArray data)
        : m_data(std::move(data))
    {
    }
    bool failed() const { return m_failed; }
    // Reads `bytes` bytes as one big-endian unsigned number, so 01 02 gives 258. A count outside
    // 0..8, or one that runs past the end, returns 0, sets the failed flag and leaves the position
    // where it was.
    quint64 word(int bytes)
    {
        if (bytes < 0 || bytes > 8 || m_pos + bytes > m_data.size()) {
            m_failed = true;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(m_data[m_pos++]);
        return value;
    }
    // Reinterprets the four bytes as signed, so FF FF FF FF gives -1.
    int int32() { return int(qint32(word(4))); }
    bool boolean() { return word(1) != 0; }
    QString utf()
    {
        // The text is preceded by its length in bytes, an unsigned 16-bit number from 0 to 65535.
        const int size = int(word(2));
        if (m_failed || m_pos + size > m_data.size()) {
            m_failed = true;
            return {};
        }
        // Java's modified UTF-8 equals UTF-8 for the texts of these tables (no NUL, no emoji).
        const QString text = QString::fromUtf8(m_data.constData() + m_pos, size);
        m_pos += size;
        return text;
    }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// The block data of a Java object stream: the magic, then blocks of up to 255 or 2^31 bytes.
std::optional<QByteArray> blockData(const QByteArray &stream)
{
    DataInput in(stream);
    // Both header words must match. A failed read yields 0, which matches neither, so a stream
    // shorter than four bytes is rejected here.
    if (in.word(2) != 0xACED || in.word(2) != 5)
        return std::nullopt;
    QByteArray data;
    // The stream must hold nothing but data blocks up to its very end; any other tag rejects the
    // whole stream.
    while (!in.atEnd()) {
        const quint64 tag = in.word(1);
        quint64 size = 0;
        if (tag == 0x77)
            size = in.word(1);
        else if (tag == 0x7A)
            size = in.word(4);
        else
            return std::nullopt;
        // Bytes are copied one at a time, so a size that claims more than remains stops at the
        // first failed read.
        for (quint64 i = 0; i < size && !in.failed(); ++i)
            data.append(char(in.word(1)));
        if (in.failed())
            return std::nullopt;
    }
    return data;
}

std::optional<QByteArray> readZipEntry(const QString &zip, const QString &entry, QString *error)
{
    unzFile file = unzOpen64(QFile::encodeName(zip).constData());
    if (!file) {
        *error = QStringLiteral("cannot open %1").arg(zip);
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    unz_file_info64 info {};
    // The entry name is matched case-sensitively, and its declared size must not exceed
    // MaxEntrySize before it is opened.
    if (unzLocateFile(file, entry.toUtf8().constData(), 1) == UNZ_OK
        && unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK
        && info.uncompressed_size <= MaxEntrySize && unzOpenCurrentFile(file) == UNZ_OK) {
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        qsizetype done = 0;
        int n = 0;
        // Reads until the buffer is full or the reader returns 0 or a negative error. Only a full
        // buffer followed by a clean close counts as success.
        while (
            done < data.size() && (n = unzReadCurrentFile(file, data.data() + done, unsigned(data.size() - done))) > 0)
            done += n;
        if (unzCloseCurrentFile(file) == UNZ_OK && done == data.size())
            bytes = data;
    }
    unzClose(file);
    if (!bytes)
        *error = QStringLiteral("cannot read %1 from %2").arg(entry, zip);
    return bytes;
}

} // namespace

std::optional<PrefixMap> PrefixMap::fromJar(const QString &jar, const QString &entry, QString *error)
{
    const std::optional<QByteArray> bytes = readZipEntry(jar, entry, error);
    if (!bytes)
        return std::nullopt;
    // readZipEntry has already set the error on its own failure. A parse failure is wrapped here
    // with the entry and jar names.
    std::optional<PrefixMap> map = parse(*bytes, error);
    if (!map)
        *error = QStringLiteral("%1 in %2: %3").arg(entry, jar, *error);
    return map;
}

std::optional<PrefixMap> PrefixMap::parse(const QByteArray &serialized, QString *error)
{
    const std::optional<QByteArray> data = blockData(serialized);
    if (!data) {
        *error = QStringLiteral("not a Java object stream of block data");
        return std::nullopt;
    }
    DataInput in(*data);
    PrefixMap map;
    // The leading boolean selects the layout.
    if (in.boolean()) {
        // The compact layout: a pool of descriptions, then each prefix and its pool index in
        // fixed-size big-endian words.
        const int prefixSize = in.int32();
        const int indexSize = in.int32();
        const int lengthCount = in.int32();
        for (int i = 0; i < lengthCount && !in.failed(); ++i)
            map.m_lengths.append(in.int32());
        const int poolSize = in.int32();
        QList<QString> pool;
        for (int i = 0; i < poolSize && !in.failed(); ++i)
            pool.append(in.utf());
        const int count = in.int32();
        for (int i = 0; i < count && !in.failed(); ++i) {
            // prefixSize and indexSize are byte widths. A width above 8 or below 0 fails the read,
            // which ends the loop.
            const quint64 prefix = in.word(prefixSize);
            const quint64 index = in.word(indexSize);
            if (index >= quint64(pool.size())) {
                *error = QStringLiteral("description index out of range");
                return std::nullopt;
            }
            // When a prefix appears twice, the later description replaces the earlier one. The
            // same happens in the plain layout.
            map.m_entries[QString::number(prefix)] = pool[qsizetype(index)];
        }
    } else {
        // The plain layout: each prefix with its own description, then the prefix lengths.
        const int count = in.int32();
        for (int i = 0; i < count && !in.failed(); ++i) {
            const int prefix = in.int32();
            map.m_entries[QString::number(prefix)] = in.utf();
        }
        const int lengthCount = in.int32();
        for (int i = 0; i < lengthCount && !in.failed(); ++i)
            map.m_lengths.append(in.int32());
    }
    // Trailing bytes are rejected just as missing ones are, so the table must fill the block data
    // exactly.
    if (in.failed() || !in.atEnd()) {
        *error = QStringLiteral("truncated or longer than its table");
        return std::nullopt;
    }
    // Longest first, so the first hit in lookup is the longest matching prefix. Duplicate lengths
    // only repeat a probe.
    std::sort(map.m_lengths.begin(), map.m_lengths.end(), std::greater<>());
    return map;
}

QString PrefixMap::lookup(const QString &digits) const
{
    // With lengths [9, 4] and digits 861391234567, 861391234 is tried first and then 8613. A
    // length longer than the digits is skipped, and no match returns an empty string.
    for (const int length : m_lengths) {
        if (length > digits.size())
            continue;
        const auto it = m_entries.find(digits.left(length));
        if (it != m_entries.end())
            return it->second;
    }
    return {};
}
