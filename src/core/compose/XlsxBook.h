#pragma once

#include <QString>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One .xlsx workbook with one sheet, written by libxlsxwriter: the exports of the editor and of
// the inbox. Every cell is written as text, so numbers keep their leading zeros and all digits.
// The workbook is written beside the target under a temporary name and renamed over it only when
// complete, so a full disk or a cancelled export never leaves a broken file or destroys an older
// one.
class XlsxBook final
{
    Q_DISABLE_COPY_MOVE(XlsxBook)
public:
    enum class Style { Plain, Heading, CentredHeading };

    explicit XlsxBook(const QString &file);
    ~XlsxBook();

    void write(int row, int column, const QString &text, Style style = Style::Plain);
    void merge(int row, int firstColumn, int lastColumn, const QString &text, Style style = Style::Plain);
    // Columns as wide as their longest text (a CJK character counting two).
    void fitColumns();
    // Writes the file; false with error() set when it cannot be written.
    bool close();
    // Drops the workbook without touching the target (also what destruction without close() does).
    void discard();
    QString error() const { return m_error; }

private:
    lxw_format *format(Style style) const;
    void measure(int column, const QString &text);

    QString m_file;
    QString m_temp;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_plain = nullptr;
    lxw_format *m_heading = nullptr;
    lxw_format *m_centred = nullptr;
    QVector<double> m_widths;
    QString m_error;
};
