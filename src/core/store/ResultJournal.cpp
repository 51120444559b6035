/*
 * Keeps device answers in an append-only text file until they reach the database. lineOf() and
 * parse() turn an Entry into one checksummed line and back. append() writes lines and forces them
 * to disk. read() collects the lines that can be parsed. replay() writes them all to the database
 * in one transaction and removes the file once that transaction commits. Each write and removal
 * also flushes the folder, so a new or removed name survives a crash.
 */
#include "ResultJournal.h"

#include "DispatchStore.h"
#include "SqlTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Each fate has one letter, and parse() maps the letter back; GiveBack leaves the switch and gets
// 'G' at the end.
char fateLetter(ResultJournal::Fate fate)
{
    switch (fate) {
    case ResultJournal::Fate::Sent:
        return 'S';
    case ResultJournal::Fate::Failed:
        return 'F';
    case ResultJournal::Fate::GiveBack:
        break;
    }
    return 'G';
}

// A new file's name is on the disk only once its folder is flushed too.
void flushFolder(const QString &folder)
{
    // When the folder cannot be opened, the flush is skipped without a report.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ResultJournal::ResultJournal(QString file)
    : m_file(std::move(file))
{
}

ResultJournal ResultJournal::in(const QString &folder)
{
    return ResultJournal(QDir(folder).filePath(FileName));
}

bool ResultJournal::exists() const
{
    return QFileInfo::exists(m_file);
}

QByteArray ResultJournal::lineOf(const Entry &entry)
{
    // For example, entry 12, 7, Sent, 100 gives "12 7 S 100" followed by a space and the 16-bit
    // qChecksum of that text, in lowercase hex without padding.
    QByteArray line = QByteArray::number(entry.messageId) + ' ' + QByteArray::number(entry.numberId) + ' '
        + fateLetter(entry.fate) + ' ' + QByteArray::number(entry.second);
    return line + ' ' + QByteArray::number(qChecksum(line), 16);
}

std::optional<ResultJournal::Entry> ResultJournal::parse(const QByteArray &line)
{
    // The checksum is the field after the last space; a line without any space is rejected.
    const qsizetype cut = line.lastIndexOf(' ');
    if (cut < 0)
        return std::nullopt;
    const QByteArray body = line.left(cut);
    bool ok = false;
    // The checksum is hex because lineOf() wrote it that way, and ok rejects text that is not a
    // number at all.
    if (line.mid(cut + 1).toUShort(&ok, 16) != qChecksum(body) || !ok)
        return std::nullopt;
    const QList<QByteArray> fields = body.split(' ');
    // A line needs exactly four fields and a one-letter fate.
    if (fields.size() != 4 || fields.at(2).size() != 1)
        return std::nullopt;
    Entry e;
    bool okMessage = false, okNumber = false, okSecond = false;
    e.messageId = fields.at(0).toLongLong(&okMessage);
    e.numberId = fields.at(1).toLongLong(&okNumber);
    e.second = fields.at(3).toLongLong(&okSecond);
    switch (fields.at(2).at(0)) {
    case 'S':
        e.fate = Fate::Sent;
        break;
    case 'F':
        e.fate = Fate::Failed;
        break;
    case 'G':
        e.fate = Fate::GiveBack;
        break;
    default:
        return std::nullopt;
    }
    // Both IDs must be positive; the second is not range-checked.
    if (!okMessage || !okNumber || !okSecond || e.messageId < 1 || e.numberId < 1)
        return std::nullopt;
    return e;
}

bool ResultJournal::append(const QList<Entry> &entries, QString *error) const
{
    if (entries.isEmpty())
        return true;
    // Existence is read before opening, because opening creates the file; only a new file needs
    // its folder flushed.
    const bool isNew = !exists();
    QFile file(m_file);
    QByteArray text;
    for (const Entry &e : entries)
        text += lineOf(e) + '\n';
    // A line cut short by an earlier crash gets a line break of its own first, so that it stays
    // one damaged line instead of spoiling the first new one.
    bool ok = file.open(QIODevice::ReadWrite | QIODevice::Append);
    if (ok && file.size() > 0) {
        file.seek(file.size() - 1);
        if (file.read(1) != "\n")
            text.prepend('\n');
    }
    // The data goes from Qt's buffer through the kernel to the disk, and a short write counts as a
    // failure.
    ok = ok && file.write(text) == text.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!ok) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    if (isNew)
        flushFolder(QFileInfo(m_file).absolutePath());
    return true;
}

QList<ResultJournal::Entry> ResultJournal::read(QStringList *notes) const
{
    QList<Entry> out;
    QFile file(m_file);
    // A missing or unreadable file gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = file.readAll();
    // A file ending in '\n' splits into an empty last element, so every complete line has a
    // successor: "a\nb\n" gives a, b, "", while "a\nb" leaves b last and it is treated as cut
    // short.
    const QList<QByteArray> lines = all.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        // The last line without its line break was being written when the program stopped.
        const std::optional<Entry> e = i + 1 < lines.size() ? parse(line) : std::nullopt;
        if (e)
            out.append(*e);
        else if (notes)
            *notes << QStringLiteral("%1 第 %2 行无法读取，已跳过").arg(QFileInfo(m_file).fileName()).arg(i + 1);
    }
    return out;
}

bool ResultJournal::remove() const
{
    if (!exists())
        return true;
    const bool removed = QFile::remove(m_file);
    // The folder is flushed so the removal itself reaches the disk.
    flushFolder(QFileInfo(m_file).absolutePath());
    return removed;
}

int ResultJournal::replay(QSqlDatabase db, const QString &station) const
{
    // Without a file the database is not touched.
    if (!exists())
        return 0;
    QStringList notes;
    const QList<Entry> entries = read(&notes);
    for (const QString &note : std::as_const(notes))
        qWarning("%s", qPrintable(note));
    DispatchStore store(db);
    store.setStation(station);
    SqlTransaction transaction(db, store.transactionStatements());
    if (!transaction.isOpen())
        return -1;
    for (const Entry &e : entries) {
        if (e.fate == Fate::GiveBack)
            store.giveBack(e.numberId);
        else
            store.recordAndCount(e.messageId, e.numberId, e.fate == Fate::Sent, e.second);
    }
    // Any failed statement, or a failed commit, gives -1 and leaves the file in place for the next
    // start.
    if (store.failed() || !transaction.commit())
        return -1;
    remove();
    return int(entries.size());
}
