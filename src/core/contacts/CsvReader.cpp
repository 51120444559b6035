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
    QString field;
    bool quoted = false; // inside a quoted field
    bool fieldStarted = false; // the record has a field (even an empty one) before the line end
    const auto endField = [&] {
        record.append(field);
        field.clear();
        fieldStarted = true;
    };
    const auto endRecord = [&] {
        if (fieldStarted || !field.isEmpty())
            endField();
        // A line with nothing on it is no record.
        if (!record.isEmpty() && !(record.size() == 1 && record.first().isEmpty()))
            records.append(record);
        record.clear();
        fieldStarted = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
        } else {
            // A quote in the middle of an unquoted field is kept as it is.
            field.append(c);
        }
    }
    // The last line may lack its line break; an unclosed quote keeps what it holds.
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
