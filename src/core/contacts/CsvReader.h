#pragma once

#include "ImportTable.h"

#include <QByteArray>
#include <QString>

// Reads a comma-separated text file. One parser reads the header line and the records alike
// (RFC 4180): a field in double quotes may hold commas and line breaks, and "" inside it stands
// for one quote. The text is GBK, the code page of the files the Windows program made, unless it
// starts with a UTF-8 byte-order mark or its bytes are valid UTF-8 with at least one non-ASCII
// character (a GBK text almost never is).
class CsvReader final
{
public:
    // False with error() set when the file cannot be read; an empty file gives an empty table.
    bool read(const QString &file);

    const ImportTable &table() const { return m_table; }
    QString error() const { return m_error; }

    // The decoding and the parsing on their own, for data that is not in a file.
    static QString decode(const QByteArray &bytes, QString *encoding = nullptr);
    static QList<QStringList> parse(const QString &text);

private:
    ImportTable m_table;
    QString m_error;
};
