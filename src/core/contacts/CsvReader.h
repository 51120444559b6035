#pragma once

#include "ImportTable.h"

#include <QByteArray>
#include <QString>

// Reads a comma-separated text file. One parser reads the header line and the records alike
// (RFC 4180): a field in double quotes may hold commas and line breaks, and "" inside it stands
// for one quote. The text is decoded by TextFileDecoder (byte-order mark, else UTF-8 or GBK). A quote
// that is never closed is a fault of the file: the table then holds the records before its line
// and keeps the rest apart (see ImportTable), for the operator to decide.
class CsvReader final
{
public:
    // False with error() set when the file cannot be read; an empty file gives an empty table.
    bool read(const QString &file);

    const ImportTable &table() const { return m_table; }
    QString error() const { return m_error; }

    // The decoding and the parsing on their own, for data that is not in a file.
    static QString decode(const QByteArray &bytes, QString *encoding = nullptr);
    struct Fault
    {
        int line = 0; // the line (from 1) where the first unclosed quote opens; 0 when none does
        qsizetype record = 0; // the index of the record that holds it
    };
    // Every record; a quote that never closes is taken as text up to the separator or the line's
    // end, and reported through `fault`.
    static QList<QStringList> parse(const QString &text, Fault *fault = nullptr);

private:
    ImportTable m_table;
    QString m_error;
};
