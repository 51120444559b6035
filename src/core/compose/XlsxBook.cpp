/*
 * Builds an .xlsx file with libxlsxwriter, writing into a ".part" file beside the target. The
 * constructor creates the workbook, its single sheet and three formats. write() and merge() fill
 * the sheet, and write() also records column widths that fitColumns() later applies. close()
 * finishes the workbook and renames it over the target, while discard() and the destructor close
 * it and delete the ".part" file instead. Call fitColumns() before close(), because close() clears
 * m_sheet. If the workbook cannot be created, m_book stays null, every write is ignored and
 * close() reports the error.
 */
#include "XlsxBook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A bold, thin-bordered heading with a solid grey fill, optionally centred. The format is
// registered with the workbook, which owns it.
lxw_format *headingFormat(lxw_workbook *book, bool centred)
{
    lxw_format *f = workbook_add_format(book);
    format_set_bold(f);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, 0xC0C0C0); // the grey of the old spreadsheet's colour 15
    if (centred)
        format_set_align(f, LXW_ALIGN_CENTER);
    return f;
}

} // namespace

XlsxBook::XlsxBook(const QString &file)
    : m_file(file)
    , m_temp(file + QStringLiteral(".part"))
{
    lxw_workbook_options options = {};
    // Outside constant-memory mode the whole sheet stays in memory until close, so cells and
    // merges may be written in any row order.
    options.constant_memory = LXW_FALSE;
    m_book = workbook_new_opt(QFile::encodeName(m_temp).constData(), &options);
    // On failure every pointer stays null: write(), merge() and fitColumns() do nothing, and
    // close() returns false.
    if (!m_book)
        return;
    m_sheet = workbook_add_worksheet(m_book, "Sheet1");
    m_plain = workbook_add_format(m_book);
    format_set_font_name(m_plain, "宋体");
    format_set_font_size(m_plain, 12);
    format_set_text_wrap(m_plain);
    m_heading = headingFormat(m_book, false);
    m_centred = headingFormat(m_book, true);
}

XlsxBook::~XlsxBook()
{
    if (m_book)
        discard();
}

// workbook_close still writes the ".part" file, so it is removed afterwards and the target is
// never touched.
void XlsxBook::discard()
{
    if (m_book)
        workbook_close(m_book);
    // With these cleared, the destructor after an explicit discard() or close() does not close the
    // workbook a second time.
    m_book = nullptr;
    m_sheet = nullptr;
    QFile::remove(m_temp);
}

lxw_format *XlsxBook::format(Style style) const
{
    switch (style) {
    case Style::Heading:
        return m_heading;
    case Style::CentredHeading:
        return m_centred;
    case Style::Plain:
        break;
    }
    return m_plain;
}

// The width only grows. Example: "ab中" gives 1.1 + 1.1 + 2.2 = 4.4, plus 2 = 6.4, and any width is
// capped at 100. Code points below 0x2E80 count 1.1 and all others 2.2. toUcs4 makes a surrogate
// pair count once.
void XlsxBook::measure(int column, const QString &text)
{
    // Growing the vector leaves new columns at width 0 until text is measured for them.
    if (m_widths.size() <= column)
        m_widths.resize(column + 1);
    double width = 0;
    for (const uint c : text.toUcs4())
        width += c < 0x2E80 ? 1.1 : 2.2;
    m_widths[column] = std::max(m_widths[column], std::min(width + 2, 100.0));
}

void XlsxBook::write(int row, int column, const QString &text, Style style)
{
    if (!m_sheet)
        return;
    worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), format(style));
    measure(column, text);
}

void XlsxBook::merge(int row, int firstColumn, int lastColumn, const QString &text, Style style)
{
    if (!m_sheet)
        return;
    // No measure() call here, so a title spanning several columns does not widen any one of them.
    worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(firstColumn), lxw_row_t(row), lxw_col_t(lastColumn),
        text.toUtf8().constData(), format(style));
}

void XlsxBook::fitColumns()
{
    if (!m_sheet)
        return;
    for (int c = 0; c < m_widths.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_widths[c], nullptr);
}

bool XlsxBook::close()
{
    // The book is null when the constructor failed or close()/discard() already ran.
    if (!m_book) {
        m_error = QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(m_file).fileName());
        return false;
    }
    const lxw_error result = workbook_close(m_book);
    // Cleared straight away, because the workbook handle is no longer valid after workbook_close,
    // whatever it returned.
    m_book = nullptr;
    m_sheet = nullptr;
    if (result != LXW_NO_ERROR) {
        // Writing failed, so the partial ".part" file goes and the older target is left as it was.
        QFile::remove(m_temp);
        m_error = QStringLiteral("无法写入文件“%1”：%2")
                      .arg(QFileInfo(m_file).fileName(), QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    // rename() replaces an older file in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_file).constData()) != 0) {
        // errno is read before QFile::remove, which could change it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_temp);
        m_error = QStringLiteral("无法写入文件“%1”：%2").arg(QFileInfo(m_file).fileName(), why);
        return false;
    }
    return true;
}
