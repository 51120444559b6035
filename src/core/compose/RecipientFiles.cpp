/*
 * Reads recipients from text files and .xlsx sheets into Import results, and writes a list back
 * out as an .xlsx workbook or as GBK text. Every loop hands CancelFlag::stopAt a running count. A
 * cancelled import returns a fresh Import with no rows, cancelled set and the cancel text as
 * error. A cancelled write returns that text, and the workbook path discards its partly built
 * book. readXlsx and both writers share one column order: name, number, status, send time,
 * personal text; the headings writeXlsx puts in row index 3 are the ones readXlsx looks for.
 */
#include "RecipientFiles.h"

#include "XlsxBook.h"
#include "XlsxSheetReader.h"
#include "core/base/Gbk.h"
#include "core/base/TextFileDecoder.h"
#include "core/base/PhoneNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace RecipientFiles {

namespace {

// readXlsx compares sheet cells against these headings to recognise the editor's own export, and
// writeXlsx writes them.
const QString ContentHeading = QStringLiteral("短信内容");
const QStringList ColumnHeadings = { QStringLiteral("收件人"), QStringLiteral("手机号码"), QStringLiteral("状态"),
    QStringLiteral("发送时间"), QStringLiteral("个性内容") };

// A column past the end of a short row reads as empty, because QStringList::value() returns a
// default string there.
QString cell(const QStringList &row, int column)
{
    return row.value(column).trimmed();
}

Import cancelledImport()
{
    Import result;
    result.cancelled = true;
    result.error = CancelFlag::CancelledText;
    return result;
}

} // namespace

Import parseText(const QByteArray &bytes, const CancelFlag *cancel)
{
    Import result;
    const QString text = TextFileDecoder::decode(bytes);
    qsizetype done = 0;
    // The text is split on \n only; the \r left at the end of each CRLF line is removed by
    // trimmed().
    for (QStringView line : QStringView(text).split(u'\n')) {
        // done counts every line, blank ones included, so it is the number of lines looked at.
        if (CancelFlag::stopAt(cancel, ++done))
            return cancelledImport();
        const QString number = line.trimmed().toString();
        if (number.isEmpty())
            continue;
        // The row keeps the trimmed text as written; the list applies the number rule when it
        // takes the rows in.
        if (!PhoneNumber::writtenAsNumber(number)) {
            ++result.skipped;
            continue;
        }
        RecipientList::Row row;
        row.number = number;
        result.rows.append(row);
    }
    return result;
}

Import readText(const QString &file, const CancelFlag *cancel)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Import failed;
        // The message names only the file's name, not its folder.
        failed.error = QStringLiteral("无法打开文件“%1”。").arg(QFileInfo(file).fileName());
        return failed;
    }
    return parseText(f.readAll(), cancel);
}

Import readXlsx(const QString &file, const CancelFlag *cancel)
{
    Import result;
    XlsxSheetReader reader;
    if (!reader.read(file)) {
        result.error = reader.error();
        return result;
    }
    // The sheet is read in one step, so the flag can first be seen after the whole file is read
    // and before any row becomes a recipient.
    if (cancel && cancel->isSet())
        return cancelledImport();
    const QVector<QStringList> &rows = reader.rows();
    // The editor's own export has the content above the table; other sheets start in row 2.
    int first = 1;
    // For the editor's export, A1 holds the content heading and row index 3 holds the name and
    // number headings, so recipients start at index 4; any other sheet skips one heading row and
    // starts at index 1.
    if (!rows.isEmpty() && cell(rows[0], 0) == ContentHeading && rows.size() > 3
        && cell(rows[3], 0) == ColumnHeadings[0] && cell(rows[3], 1) == ColumnHeadings[1])
        first = 4;
    for (int r = first; r < rows.size(); ++r) {
        if (CancelFlag::stopAt(cancel, r - first + 1))
            return cancelledImport();
        const QStringList &cells = rows[r];
        // The first row with an empty number column ends the import, so rows below a gap are never
        // read.
        if (cell(cells, 1).isEmpty())
            break;
        RecipientList::Row row;
        row.name = cell(cells, 0);
        row.number = cell(cells, 1);
        // A status text that matches no known state becomes Waiting.
        row.state = RecipientList::stateFromText(cell(cells, 2));
        row.sendTime = cell(cells, 3);
        row.personal = cell(cells, 4);
        result.rows.append(row);
    }
    return result;
}

QString writeXlsx(
    const QString &file, const QString &content, const QList<RecipientList::Row> &rows, const CancelFlag *cancel)
{
    XlsxBook book(file);
    // Row index 0 holds the heading and index 1 the content; index 2 stays empty and index 3 gets
    // the column headings, the layout readXlsx recognises.
    book.merge(0, 0, 4, ContentHeading, XlsxBook::Style::CentredHeading);
    book.merge(1, 0, 4, content);
    for (int c = 0; c < ColumnHeadings.size(); ++c)
        book.write(3, c, ColumnHeadings[c], XlsxBook::Style::Heading);
    int r = 4;
    for (const RecipientList::Row &row : rows) {
        // r - 3 is the 1-based count of recipients, since the first one goes in row index 4.
        if (CancelFlag::stopAt(cancel, r - 3)) {
            book.discard();
            return CancelFlag::CancelledText;
        }
        book.write(r, 0, row.name);
        book.write(r, 1, row.number);
        book.write(r, 2, RecipientList::stateText(row.state));
        book.write(r, 3, row.sendTime);
        book.write(r, 4, row.personal);
        ++r;
    }
    book.fitColumns();
    // A cancel that arrives while the columns are fitted still discards the book instead of
    // writing it.
    if (cancel && cancel->isSet()) {
        book.discard();
        return CancelFlag::CancelledText;
    }
    return book.close() ? QString() : book.error();
}

QString writeText(
    const QString &file, const QString &content, const QList<RecipientList::Row> &rows, const CancelFlag *cancel)
{
    // CRLF line ends throughout, with one blank line after the content; fields are separated by
    // runs of spaces.
    QString text = content + QStringLiteral("\r\n\r\n");
    qsizetype done = 0;
    for (const RecipientList::Row &row : rows) {
        if (CancelFlag::stopAt(cancel, ++done))
            return CancelFlag::CancelledText;
        text += row.name + QStringLiteral("     ") + row.number + QStringLiteral("    ")
            + RecipientList::stateText(row.state) + QStringLiteral("    ") + row.sendTime + QStringLiteral("    ")
            + row.personal + QStringLiteral("\r\n");
    }
    bool ok = true;
    // The text is encoded before the file is opened, so when GBK cannot hold a character no file
    // is created or changed.
    const QByteArray bytes = Gbk::encode(text, &ok);
    if (!ok)
        return QStringLiteral("内容中有 GBK 编码无法保存的字符，未导出。");
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(file).fileName());
    return {};
}

} // namespace RecipientFiles
