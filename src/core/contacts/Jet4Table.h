#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One table of an old Access (Jet 4) file, read by the helper program morvica-jet4dump in a child
// process: libmdb can loop or crash on a damaged file, and a child can be stopped after a time
// limit where a library call cannot.
class Jet4Table final
{
public:
    enum class Status {
        Read, // every row was read
        CannotOpen, // no such file, or not an Access file
        NoTable, // the file has no table of that name
        Damaged, // the reader crashed, stopped early or ran out of time
        NoReader, // the helper program could not be started
    };

    // One field: no value, a text, or a date as the stored number of days since 1899-12-30.
    struct Cell
    {
        enum class Kind { Null, Text, Days };
        Kind kind = Kind::Null;
        QString text;
        double days = 0;
    };
    using Row = QHash<QString, Cell>; // column name → field

    // The helper beside the running program.
    static QString defaultProgram();

    Status read(const QString &file, const QString &table, int timeoutMs = 60000);
    void setProgram(const QString &program) { m_program = program; }

    const QStringList &columns() const { return m_columns; }
    const QList<Row> &rows() const { return m_rows; }

    // Parses the helper's output; false when it is not a complete dump.
    bool parse(const QByteArray &output);

private:
    QString m_program = defaultProgram();
    QStringList m_columns;
    QList<Row> m_rows;
};
