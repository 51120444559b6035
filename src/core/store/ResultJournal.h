#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Answers of devices that the database could not take before the program had to end (the server
// gone, the wait at the end run out), kept in a file of the data folder so that a piece a modem
// accepted is never sent again. One line per answer, each with a checksum, appended and flushed to
// the disk before the program ends; at the next start they are written to the database before any
// number is handed out, and the file goes once they are committed. A line cut short by a crash in
// the middle of appending, or damaged otherwise, is skipped with a note.
class ResultJournal final
{
public:
    static inline const QString FileName = QStringLiteral("SendResults.journal");

    // What a device's answer (or its drop) means for its number.
    enum class Fate { Sent, Failed, GiveBack };
    struct Entry
    {
        qint64 messageId = 0;
        qint64 numberId = 0;
        Fate fate = Fate::Failed;
        qint64 second = 0; // when the device answered, seconds since 1970
        bool operator==(const Entry &) const = default;
    };

    explicit ResultJournal(QString file);
    // The journal of the data folder `folder`.
    static ResultJournal in(const QString &folder);

    const QString &fileName() const { return m_file; }
    bool exists() const;
    // Appends the entries, flushed to the disk; false (with `error`) when the file cannot be written.
    bool append(const QList<Entry> &entries, QString *error = nullptr) const;
    // The entries in the file, in order; what cannot be read is skipped and described in `notes`.
    QList<Entry> read(QStringList *notes = nullptr) const;
    bool remove() const;

    // Writes the file's entries to the database as one transaction (recorded, counted for
    // `station`), then removes the file. The number written, or -1 when the database refused
    // (the file stays). Notes about skipped lines go to the log.
    int replay(QSqlDatabase db, const QString &station) const;

    // One entry as its line (without the line break), and back; nullopt for a damaged line.
    static QByteArray lineOf(const Entry &entry);
    static std::optional<Entry> parse(const QByteArray &line);

private:
    QString m_file;
};
