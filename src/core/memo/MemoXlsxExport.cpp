/*
 * Fills an XlsxBook with the captions in row 0 in the heading style, then one memo per row from
 * row 1. Before each memo row it checks for a cancel, and after each row it reports progress. It
 * then closes the book and keeps the book's error on failure.
 */
#include "MemoXlsxExport.h"

#include "MemoFormat.h"
#include "core/base/CancelFlag.h"
#include "core/compose/XlsxBook.h"

MemoXlsxExport::Outcome MemoXlsxExport::write(const QString &file, const QList<Memo> &memos, const CancelFlag *cancel)
{
    XlsxBook book(file);
    const QStringList captions = MemoFormat::sheetCaptions();
    for (int c = 0; c < captions.size(); ++c)
        book.write(0, c, captions.at(c), XlsxBook::Style::Heading);
    for (int r = 0; r < memos.size(); ++r) {
        // A cancel discards the partly written book. An empty list writes only the captions.
        if (cancel && cancel->isSet()) {
            book.discard();
            m_error = CancelFlag::CancelledText;
            return Outcome::Cancelled;
        }
        const QStringList cells = MemoFormat::sheetCells(memos.at(r));
        for (int c = 0; c < cells.size(); ++c)
            book.write(r + 1, c, cells.at(c));
        if (m_progress)
            m_progress(r + 1, int(memos.size()));
    }
    book.fitColumns();
    if (!book.close()) {
        m_error = book.error();
        return Outcome::Failed;
    }
    return Outcome::Written;
}
