/*
 * Exports the contacts an operator sees to an .xlsx book through XlsxBook: a header row of
 * captions, then one row per contact in ID order. sheetColumns() fixes the column order once, for
 * both captions() and write(). write() first calls count() to learn the total for progress and to
 * return NoContacts before any file is made. It then streams the rows and filters them by the
 * optional ID list in memory. The progress and cancel callbacks are optional and are consulted
 * every ProgressStep contacts.
 */
#include "ContactXlsxExport.h"

#include "ContactImportFields.h"
#include "ContactTables.h"
#include "core/compose/XlsxBook.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int ProgressStep = 500;

struct SheetColumn
{
    QString caption;
    QString column; // Linker_Info column
};

// The ten classic columns first, then the rest of the import's fields in their order.
const QList<SheetColumn> &sheetColumns()
{
    static const QList<SheetColumn> list = [] {
        QList<SheetColumn> c = {
            { QStringLiteral("显示"), QStringLiteral("Link_View") },
            { QStringLiteral("联系人"), QStringLiteral("Link_men") },
            { QStringLiteral("性别"), QStringLiteral("Sex") },
            { QStringLiteral("职务"), QStringLiteral("Yehu_Duty") },
            { QStringLiteral("所在单位"), QStringLiteral("Yehu_Unit") },
            { QStringLiteral("联系电话"), QStringLiteral("Link_Tel1") },
            { QStringLiteral("传真"), QStringLiteral("Fax") },
            { QStringLiteral("手机"), QStringLiteral("Link_Tel") },
            { QStringLiteral("电子邮件"), QStringLiteral("Email1") },
            { QStringLiteral("备注"), QStringLiteral("Remark") },
        };
        // An import field whose column is already among the classic ten is not added again, so
        // each Linker_Info column appears once.
        QSet<QString> used;
        for (const SheetColumn &s : std::as_const(c))
            used.insert(s.column);
        for (const ContactImportFields::Target &t : ContactImportFields::targets())
            if (!used.contains(t.column))
                c.append({ t.label, t.column });
        return c;
    }();
    return list;
}

QString sexText(const QVariant &code)
{
    switch (code.toInt()) {
    case ContactTables::Male:
        return QStringLiteral("男");
    case ContactTables::Female:
        return QStringLiteral("女");
    // Any code other than the two known ones becomes the unknown text.
    default:
        return QStringLiteral("未知");
    }
}

} // namespace

ContactXlsxExport::ContactXlsxExport(QSqlDatabase db, qint64 operatorId)
    : m_db(std::move(db))
    , m_operator(operatorId)
{
}

QStringList ContactXlsxExport::captions()
{
    QStringList c;
    for (const SheetColumn &s : sheetColumns())
        c << s.caption;
    return c;
}

int ContactXlsxExport::count(const QList<qint64> &ids) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID FROM Linker_Info WHERE UNIT_list = 0 AND %1").arg(ContactTables::visibleSql()));
    ContactTables::bindVisible(q, m_operator);
    if (!q.exec())
        return 0;
    // The ID filter is applied here rather than in SQL, and an empty list means every visible
    // contact. With ids {3, 9} and visible contacts 3 and 5, the count is 1.
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    int n = 0;
    while (q.next())
        n += wanted.isEmpty() || wanted.contains(q.value(0).toLongLong()) ? 1 : 0;
    return n;
}

ContactXlsxExport::Outcome ContactXlsxExport::write(const QString &file, const QList<qint64> &ids)
{
    m_written = 0;
    m_error.clear();
    const int total = count(ids);
    if (total == 0)
        return Outcome::NoContacts;

    // ID is selected first, so value(0) is the filter key and sheet column c reads value(c + 1).
    QStringList columns { QStringLiteral("ID") };
    for (const SheetColumn &s : sheetColumns())
        columns << s.column;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM Linker_Info WHERE UNIT_list = 0 AND %2 ORDER BY ID")
                  .arg(columns.join(QLatin1Char(',')), ContactTables::visibleSql()));
    ContactTables::bindVisible(q, m_operator);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return Outcome::Failed;
    }

    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    const QList<SheetColumn> &sheet = sheetColumns();
    {
        XlsxBook book(file);
        for (int c = 0; c < sheet.size(); ++c)
            book.write(0, c, sheet.at(c).caption, XlsxBook::Style::Heading);
        const QString sexColumn = QStringLiteral("Sex");
        while (q.next()) {
            if (!wanted.isEmpty() && !wanted.contains(q.value(0).toLongLong()))
                continue;
            // This is incremented before writing, so row 0 keeps the captions and the nth contact
            // goes to row n.
            ++m_written;
            for (int c = 0; c < sheet.size(); ++c) {
                const QVariant value = q.value(c + 1);
                const QString text = sheet.at(c).column == sexColumn ? sexText(value) : value.toString();
                // An empty text writes no cell at all.
                if (!text.isEmpty())
                    book.write(m_written, c, text);
            }
            // Progress and cancel are checked only every ProgressStep contacts, for example at 500
            // and 1000. A cancel closes the book and then removes the half-written file.
            if (m_written % ProgressStep == 0) {
                if (m_progress)
                    m_progress(m_written, total);
                if (m_cancelled && m_cancelled()) {
                    book.close();
                    QFile::remove(file);
                    return Outcome::Cancelled;
                }
            }
        }
        book.fitColumns();
        if (!book.close()) {
            m_error = book.error();
            return Outcome::Failed;
        }
    }
    // This reports the final count even when it is not a multiple of ProgressStep.
    if (m_progress)
        m_progress(m_written, total);
    return Outcome::Written;
}
