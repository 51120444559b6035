/*
 * Lays out a PrintGrid as paged A4 output, either in a modal preview dialog or straight into a PDF
 * file. Callers reset with newJob and then hand over the grid, title, fonts, header, alignments
 * and footer, which stay in members until the next newJob. applyPage picks size, margins and
 * orientation from the total column width. print scales the columns to the page width, measures
 * every row, splits rows into pages in a first pass so the page count is known, then draws each
 * page: header line, title on the first page only, grid row 0 repeated as the caption row, that
 * page's rows, and the footer.
 */
#include "PrintPreview.h"

#include "core/shell/Startup.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextOption>
#include <numeric>

namespace {

// Families are tried in list order, so the first installed face is used.
QFont songti(int points, bool bold)
{
    QFont font;
    // 宋体 where it exists; the CJK serif and sans faces of the desktop otherwise.
    font.setFamilies({ QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC") });
    font.setPointSize(points);
    font.setBold(bold);
    font.setUnderline(false);
    return font;
}

// font holds the digit of an optional "<n>" prefix, 2 when absent; parts are the texts between '|'
// separators.
struct HeaderParts
{
    int font = 2;
    QStringList parts;
};

HeaderParts parseHeader(const QString &header)
{
    HeaderParts h;
    QString text = header;
    // Only one digit at the very start counts: "<2>A|B" gives font 2 and parts A and B, while
    // "<12>A" does not match and is printed whole.
    static const QRegularExpression fontCode(QStringLiteral("^<(\\d)>"));
    const QRegularExpressionMatch m = fontCode.match(text);
    if (m.hasMatch()) {
        h.font = m.captured(1).toInt();
        text = text.mid(m.capturedLength());
    }
    // An empty header still yields one empty part, so parts.at(0) always exists.
    h.parts = text.split(QLatin1Char('|'));
    return h;
}

// Everything the painter needs for one page run.
struct PageGeometry
{
    QRectF page; // printable area in device pixels
    // For example 1200 dpi gives 1200/1440 ≈ 0.833 before fitting.
    qreal twip = 1; // device pixels per twip after fitting the columns to the width
    // Column widths in device pixels, in the grid's column order.
    QVector<qreal> widths;
};

} // namespace

PrintPreview::PrintPreview(QObject *parent)
    : QObject(parent)
    , m_gridExit(new GridExit(this))
    , m_titleFont(titleFont())
    , m_bodyFont(bodyFont())
{
    newJob();
}

// Clears all per-job state and restores the default fonts and footer; gridExit is kept.
void PrintPreview::newJob()
{
    m_grid = PrintGrid();
    m_title.clear();
    m_titleFont = titleFont();
    m_bodyFont = bodyFont();
    m_header.clear();
    m_alignments.clear();
    m_footer = footerText();
}

void PrintPreview::setGrid(const PrintGrid &grid)
{
    m_grid = grid;
}

void PrintPreview::setTitle(const QString &title, const QFont &font)
{
    m_title = title;
    m_titleFont = font;
}

void PrintPreview::setBodyFont(const QFont &font)
{
    m_bodyFont = font;
}

void PrintPreview::setHeader(const QString &header)
{
    m_header = header;
}

void PrintPreview::setAlignments(const QList<Qt::Alignment> &alignments)
{
    m_alignments = alignments;
}

void PrintPreview::setFooter(const QString &footer)
{
    m_footer = footer;
}

QFont PrintPreview::titleFont()
{
    return songti(18, true);
}

QFont PrintPreview::bodyFont()
{
    return songti(9, false);
}

QString PrintPreview::headerLine(const QString &unitName, const QString &operatorName)
{
    // The "<2>" prefix prints the header in the body font, unit on the left and operator on the
    // right.
    return QStringLiteral("<2>单位：%1|操作员：%2").arg(unitName, operatorName);
}

QString PrintPreview::footerText()
{
    return Startup::ApplicationTitle;
}

void PrintPreview::applyPage(QPrinter *printer) const
{
    // A4; lists wider than a portrait page are printed across the page.
    qreal totalTwips = 0;
    for (int c = 0; c < m_grid.columns(); ++c)
        totalTwips += m_grid.columnWidth(c);
    // Portrait width is A4's 210 mm minus two 15 mm margins, in twips (1440 per inch):
    // 180/25.4*1440 ≈ 10205. Landscape only beyond 15% more, about 11735 twips; an 11000-twip list
    // stays portrait and print shrinks its columns to fit.
    const qreal portraitTwips = (210.0 - 30.0) / 25.4 * 1440.0;
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(totalTwips > portraitTwips * 1.15 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

void PrintPreview::showPreview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applyPage(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(
        m_title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - %1").arg(m_title));
    dialog.resize(960, 720);
    // The dialog calls print whenever it repaints, so print rebuilds everything from the members
    // each time.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { print(p); });
    dialog.exec();
    // Raised after exec returns, whether the user printed or cancelled.
    emit m_gridExit->ExitAlarm();
}

bool PrintPreview::printToPdf(const QString &file) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    applyPage(&printer);
    return print(&printer);
}

bool PrintPreview::print(QPrinter *printer) const
{
    QPainter painter;
    // Returns false without painting when the device cannot be opened.
    if (!painter.begin(printer))
        return false;

    PageGeometry g;
    // The painter's origin is the paint rect's top-left, so all coordinates below are relative to
    // the margins.
    g.page = QRectF(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const qreal dpi = printer->resolution();
    qreal totalTwips = 0;
    for (int c = 0; c < m_grid.columns(); ++c)
        totalTwips += m_grid.columnWidth(c);
    g.twip = dpi / 1440.0;
    // Columns are only shrunk, never widened: 12000 twips at 1200 dpi need 10000 px; on an 8000 px
    // page twip becomes 8000/12000, scaling every column by 0.8. The totalTwips test avoids
    // dividing by zero width.
    if (totalTwips * g.twip > g.page.width() && totalTwips > 0)
        g.twip = g.page.width() / totalTwips;
    for (int c = 0; c < m_grid.columns(); ++c)
        g.widths << m_grid.columnWidth(c) * g.twip;

    // Only "<1>" selects the title font; any other digit or no prefix uses the body font.
    const QFont headerFont = parseHeader(m_header).font == 1 ? m_titleFont : m_bodyFont;
    // Cell padding is 0.03 inch; the grid pen is at least 1 px, 6 px at 1200 dpi.
    const qreal pad = dpi * 0.03;
    const QPen gridPen(QColor(90, 90, 90), qMax<qreal>(1.0, dpi / 200.0));
    painter.setFont(m_bodyFont);
    const qreal lineHeight = QFontMetricsF(m_bodyFont, printer).height();

    // A row is as tall as its tallest wrapped cell, at least one line, plus padding above and
    // below; the text width is clamped to 1 px so a very narrow column still measures. Row 0 is
    // measured bold because it is drawn bold.
    auto rowHeight = [&](int row, bool bold) {
        QFont f = m_bodyFont;
        f.setBold(bold);
        const QFontMetricsF fm(f, printer);
        qreal h = fm.height();
        for (int c = 0; c < m_grid.columns(); ++c) {
            const QRectF r = fm.boundingRect(
                QRectF(0, 0, qMax<qreal>(1, g.widths[c] - 2 * pad), 1e6), Qt::TextWordWrap, m_grid.text(row, c));
            h = qMax(h, r.height());
        }
        return h + 2 * pad;
    };
    // Columns beyond the alignment list print left-aligned.
    auto alignment = [&](int column) {
        return column < m_alignments.size() ? m_alignments.at(column) : Qt::Alignment(Qt::AlignLeft);
    };
    // A caption row gets a grey band across the table and centred bold text; other rows use their
    // column's horizontal alignment. Every cell is vertically centred and word-wrapped inside the
    // padding.
    auto drawRow = [&](int row, qreal y, qreal h, bool caption) {
        QFont f = m_bodyFont;
        f.setBold(caption);
        painter.setFont(f);
        qreal x = 0;
        if (caption)
            painter.fillRect(
                QRectF(0, y, std::accumulate(g.widths.cbegin(), g.widths.cend(), 0.0), h), QColor(230, 230, 230));
        for (int c = 0; c < m_grid.columns(); ++c) {
            const QRectF cell(x, y, g.widths[c], h);
            painter.setPen(gridPen);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const Qt::Alignment horizontal = caption ? Qt::AlignHCenter : (alignment(c) & Qt::AlignHorizontal_Mask);
            painter.drawText(cell.adjusted(pad, pad, -pad, -pad), int(horizontal | Qt::AlignVCenter) | Qt::TextWordWrap,
                m_grid.text(row, c));
            x += g.widths[c];
        }
    };

    // Count the pages first so that the footer can say "第 n 页 / 共 m 页".
    struct Page
    {
        int firstRow;
        int endRow;
    };
    QVector<Page> pages;
    // Heights are measured once and used by both the page split and the drawing, so the two agree.
    QVector<qreal> heights(m_grid.rows());
    for (int r = 0; r < m_grid.rows(); ++r)
        heights[r] = rowHeight(r, r == 0);
    const qreal titleHeight = m_title.isEmpty() ? 0 : QFontMetricsF(m_titleFont, printer).height() * 1.6;
    const qreal headerHeight = lineHeight * 1.8;
    const qreal footerHeight = lineHeight * 2.0;
    // The caption height is reserved on every page because row 0 is repeated on each.
    const qreal captionHeight = m_grid.rows() > 0 ? heights[0] : 0;
    // Data rows start at 1; row 0 is the caption.
    int row = 1;
    // The do-while yields at least one page even when the grid has no data rows. The row == first
    // test puts at least one row on each page, so a row taller than the room still advances the
    // loop. endRow is exclusive.
    do {
        // Only the first page gives up room to the title.
        const qreal top = headerHeight + (pages.isEmpty() ? titleHeight : 0) + captionHeight;
        const qreal room = g.page.height() - footerHeight - top;
        qreal used = 0;
        const int first = row;
        while (row < m_grid.rows() && (used + heights[row] <= room || row == first)) {
            used += heights[row];
            ++row;
        }
        pages.append({ first, row });
    } while (row < m_grid.rows());

    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            printer->newPage();
        qreal y = 0;
        // Header line: unit on the left, operator on the right.
        const HeaderParts header = parseHeader(m_header);
        painter.setFont(headerFont);
        painter.setPen(Qt::black);
        const QRectF headerRect(0, y, g.page.width(), lineHeight * 1.4);
        // One part goes left; two go left and right; three or more go left, centre, and the rest
        // rejoined with '|' on the right.
        if (header.parts.size() == 1) {
            painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, header.parts.at(0));
        } else if (header.parts.size() == 2) {
            painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, header.parts.at(0));
            painter.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter, header.parts.at(1));
        } else {
            painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, header.parts.at(0));
            painter.drawText(headerRect, Qt::AlignHCenter | Qt::AlignVCenter, header.parts.at(1));
            painter.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter, header.parts.mid(2).join(QLatin1Char('|')));
        }
        painter.setPen(gridPen);
        painter.drawLine(QPointF(0, headerRect.bottom()), QPointF(g.page.width(), headerRect.bottom()));
        y += headerHeight;
        // The title appears only on page 1, matching the room reserved in the page split.
        if (p == 0 && !m_title.isEmpty()) {
            painter.setFont(m_titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, y, g.page.width(), titleHeight), Qt::AlignCenter, m_title);
            y += titleHeight;
        }
        if (m_grid.rows() > 0) {
            drawRow(0, y, heights[0], true);
            y += heights[0];
        }
        for (int r = pages[p].firstRow; r < pages[p].endRow; ++r) {
            drawRow(r, y, heights[r], false);
            y += heights[r];
        }
        // Footer: the fixed text and the page number.
        painter.setFont(m_bodyFont);
        painter.setPen(Qt::black);
        // The footer band is 1.4 lines at the page bottom, within the 2 lines reserved for it,
        // with a rule along its top.
        const QRectF footerRect(0, g.page.height() - lineHeight * 1.4, g.page.width(), lineHeight * 1.4);
        painter.setPen(gridPen);
        painter.drawLine(QPointF(0, footerRect.top()), QPointF(g.page.width(), footerRect.top()));
        painter.setPen(Qt::black);
        painter.drawText(footerRect, Qt::AlignLeft | Qt::AlignVCenter, m_footer);
        painter.drawText(footerRect, Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages.size()));
    }
    // Returns the result of ending the painter, so a failure to finish the output is reported as
    // well.
    return painter.end();
}
