#include "CsvReader.h"

#include "core/base/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QString CsvReader::decode(const QByteArray &bytes, QString *encoding)
{
    QString name = QStringLiteral("UTF-8");
    QString text;
    if (bytes.startsWith(Utf8Bom)) {
        text = QString::fromUtf8(bytes.sliced(Utf8Bom.size()));
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        if (!isAscii(bytes))
            text = decoder(bytes);
        if (isAscii(bytes) || decoder.hasError()) {
            name = QStringLiteral("GBK");
            text = Gbk::decode(bytes);
        }
    }
    if (encoding)
        *encoding = name;
    return text;
}

QList<QStringList> CsvReader::parse(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    const qsizetype n = text.size();
    const QChar *data = text.constData();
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
            // follows the closing quote up to the separator is kept too; an unclosed quote keeps
            // everything to the end.
            ++i;
            while (i < n) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    field.append(QStringView(data + i, n - i));
                    i = n;
                    break;
                }
                field.append(QStringView(data + i, quote - i));
                i = quote + 1;
                if (i < n && data[i] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    break;
                }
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
    QList<QStringList> rows = parse(decode(f.readAll(), &m_table.encoding));
    if (!rows.isEmpty())
        m_table.header = rows.takeFirst();
    m_table.records = std::move(rows);
    return true;
}
