#include "XlsxSheetReader.h"

#include <minizip/unzip.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>

namespace {

// The workbook holds at most this many rows and columns; a cell beyond them is a broken file.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// The most cells (empty ones between included) a sheet is read into.
constexpr qint64 MaxCellsHeld = 20'000'000;

// The open workbook: a zip archive read through minizip, the zip library the workbook writer
// links too (QuaZip exports minizip's function names with other signatures, so the two cannot
// share a process).
class Archive final
{
    Q_DISABLE_COPY_MOVE(Archive)
public:
    explicit Archive(const QString &file)
        : m_zip(unzOpen64(QFile::encodeName(file).constData()))
    {
    }
    ~Archive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }

    // The whole entry; false when it is missing, damaged or larger than a workbook part can be.
    bool read(const QString &name, QByteArray *bytes)
    {
        constexpr uLong MaxEntry = 512u * 1024u * 1024u;
        unz_file_info64 info {};
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK
            || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > MaxEntry || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        bytes->resize(qsizetype(info.uncompressed_size));
        qsizetype done = 0;
        int n = 0;
        while (done < bytes->size()
            && (n = unzReadCurrentFile(m_zip, bytes->data() + done, unsigned(bytes->size() - done))) > 0)
            done += n;
        // Closing checks the entry's CRC: a damaged entry is refused, not half read.
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        return n >= 0 && done == bytes->size() && crcOk;
    }

private:
    unzFile m_zip;
};

// The text of an <si> or <is> element: every <t> inside it, rich-text runs included.
QString elementText(QXmlStreamReader &xml)
{
    const QString end = xml.name().toString();
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// The shared strings in their order; false when the part is not well-formed XML.
bool sharedStrings(const QByteArray &bytes, QStringList *strings)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings->append(elementText(xml));
    }
    return !xml.hasError();
}

// The part that holds the first sheet, from the workbook and its relations.
QString firstSheetPath(Archive &zip)
{
    QByteArray workbook;
    QByteArray rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook))
        return {};
    QString relId;
    QXmlStreamReader wb(workbook);
    while (!wb.atEnd() && relId.isEmpty()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == u"sheet")
            for (const QXmlStreamAttribute &a : wb.attributes())
                if (a.name() == u"id")
                    relId = a.value().toString();
    }
    if (!relId.isEmpty() && zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship"
                && xml.attributes().value(QStringLiteral("Id")) == relId) {
                QString target = xml.attributes().value(QStringLiteral("Target")).toString();
                if (target.startsWith(QLatin1Char('/')))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

bool XlsxSheetReader::fail(const QString &file)
{
    m_rows.clear();
    m_error = QStringLiteral("文件“%1”不是有效的 Excel（.xlsx）文件，无法读取。").arg(QFileInfo(file).fileName());
    return false;
}

bool XlsxSheetReader::damaged(const QString &file, const QString &why)
{
    m_rows.clear();
    m_error = QStringLiteral("Excel 文件“%1”已损坏（%2），无法读取。").arg(QFileInfo(file).fileName(), why);
    return false;
}

bool XlsxSheetReader::cellPosition(const QString &ref, int *row, int *column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > MaxColumns)
            return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > MaxRows)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

QString XlsxSheetReader::numberText(const QString &value)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(value, &ok);
    if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return value;
}

bool XlsxSheetReader::read(const QString &file)
{
    m_rows.clear();
    m_error.clear();
    Archive zip(file);
    if (!zip.isOpen())
        return fail(file);
    QByteArray strings;
    const bool haveStrings = zip.read(QStringLiteral("xl/sharedStrings.xml"), &strings);
    QByteArray sheet;
    const QString sheetPath = firstSheetPath(zip);
    if (sheetPath.isEmpty() || !zip.read(sheetPath, &sheet))
        return fail(file);
    return parse(sheet, haveStrings ? &strings : nullptr, file);
}

bool XlsxSheetReader::parse(const QByteArray &sheet, const QByteArray *sharedStringsPart, const QString &file)
{
    m_rows.clear();
    m_error.clear();
    // A workbook of numbers only may have no shared strings at all; a cell that refers to one
    // the part does not hold is a damaged file, never an empty cell.
    QStringList strings;
    if (sharedStringsPart && !sharedStrings(*sharedStringsPart, &strings))
        return damaged(file, QStringLiteral("共享字符串不完整"));

    QXmlStreamReader xml(sheet);
    int nextRow = 0;
    qint64 cellsHeld = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"c")
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        const QString type = attrs.value(QStringLiteral("t")).toString();
        const QString ref = attrs.value(QStringLiteral("r")).toString();
        int row = nextRow;
        int column = 0;
        if (!cellPosition(ref, &row, &column))
            return fail(file);
        QString value;
        bool inlineText = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"is") {
                value = elementText(xml);
                inlineText = true;
            } else if (xml.isEndElement() && xml.name() == u"c")
                break;
        }
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                return damaged(file, QStringLiteral("单元格 %1 引用的共享字符串不存在").arg(ref));
            value = strings.at(index);
        } else if (!inlineText && type != u"str" && type != u"b" && type != u"e")
            value = numberText(value);
        if (m_rows.size() <= row)
            m_rows.resize(row + 1);
        QStringList &cells = m_rows[row];
        // Cells are held as a full grid; a sheet that would need more than any import can use
        // (a few cells far apart) is refused instead of exhausting memory.
        cellsHeld += std::max<qsizetype>(0, column + 1 - cells.size());
        if (cellsHeld > MaxCellsHeld)
            return fail(file);
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = value;
        nextRow = row;
    }
    if (xml.hasError())
        return fail(file);
    return true;
}
