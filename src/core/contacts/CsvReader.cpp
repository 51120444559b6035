#include "CsvReader.h"

#include "core/base/TextFileDecoder.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The line (from 1) that holds position `at`: \r\n, \n and a lone \r each end a line.
int lineAt(QStringView text, qsizetype at)
{
    int line = 1;
    for (qsizetype i = 0; i < at; ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

} // namespace

QString CsvReader::decode(const QByteArray &bytes, QString *encoding)
{
    TextFileDecoder::Encoding used = TextFileDecoder::Encoding::Gbk;
    QString text = TextFileDecoder::decode(bytes, &used);
    if (encoding)
        *encoding = TextFileDecoder::name(used);
    return text;
}

QList<QStringList> CsvReader::parse(const QString &text, Fault *fault)
{
    QList<QStringList> records;
    QStringList record;
    const qsizetype n = text.size();
    const QChar *data = text.constData();
    // No closing quote exists at or after this position (found once, so that many unclosed quotes
    // cost one search each, not one to the end of the text each).
    qsizetype noQuoteFrom = n + 1;
    const auto endRecord = [&] {
        // A line with nothing on it is no record.
        if (!(record.size() == 1 && record.first().isEmpty()))
            records.append(record);
        record.clear();
    };

    qsizetype i = 0;
    while (i < n) {
        // One field, starting at i.
        QString field;
        if (data[i] == u'"') {
            // Quoted: up to the quote that is not doubled; commas and line breaks are text. What
            // follows the closing quote up to the separator is kept too.
            const qsizetype start = i;
            bool closed = false;
            ++i;
            while (i < n) {
                const qsizetype quote = i >= noQuoteFrom ? -1 : text.indexOf(u'"', i);
                if (quote < 0) {
                    noQuoteFrom = std::min(noQuoteFrom, i);
                    break;
                }
                field.append(QStringView(data + i, quote - i));
                i = quote + 1;
                if (i < n && data[i] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                // A quote that never closes would swallow the rest of the file into one field.
                // The first one is reported; the field is read again with its quote as plain text,
                // ending at the separator or the line's end like any other.
                if (fault && fault->line == 0) {
                    fault->line = lineAt(text, start);
                    fault->record = records.size();
                }
                field.clear();
                i = start;
            }
        }
        qsizetype end = i;
        while (end < n && data[end] != u',' && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        field.append(QStringView(data + i, end - i));
        record.append(field);
        i = end;
        if (i >= n)
            break;
        if (data[i] == u',') {
            ++i;
            if (i == n)
                record.append(QString()); // a separator at the very end ends with an empty field
            continue;
        }
        // A line break: \r\n, \n or \r.
        if (data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        ++i;
        endRecord();
    }
    if (!record.isEmpty())
        endRecord();
    if (fault && fault->line > 0)
        fault->record = std::min(fault->record, records.size());
    return records;
}

bool CsvReader::read(const QString &file)
{
    m_table = {};
    m_error.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件“%1”：%2").arg(QFileInfo(file).fileName(), f.errorString());
        return false;
    }
    Fault fault;
    QList<QStringList> rows = parse(decode(f.readAll(), &m_table.encoding), &fault);
    if (fault.line > 0) {
        // Nothing from the faulty record on is taken unless the operator says so.
        m_table.unclosedQuoteLine = fault.line;
        m_table.recordsAfterFault = rows.mid(fault.record);
        rows.resize(fault.record);
    }
    if (!rows.isEmpty())
        m_table.header = rows.takeFirst();
    else if (!m_table.recordsAfterFault.isEmpty())
        m_table.header = m_table.recordsAfterFault.takeFirst(); // the header itself is faulty
    m_table.records = std::move(rows);
    return true;
}
