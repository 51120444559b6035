/*
 * Reads the inbox messages of SJNote (Info_Sort 1, not deleted) into rows of text, with the
 * captions first, and writes them into an .xlsx workbook. writeRows styles the caption row, checks
 * for cancellation before each row and reports progress. write joins the read and the write.
 */
#include "InboxExport.h"

#include "XlsxBook.h"
#include "core/store/MessageCodes.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace InboxExport {

QList<QStringList> rows(QSqlDatabase db, QString *error)
{
    QList<QStringList> out;
    out.append({ QStringLiteral("状态"), QStringLiteral("发件人"), QStringLiteral("手机号码"),
        QStringLiteral("接收时间"), QStringLiteral("短信内容") });
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Info_Read_State, Accept_Men, SA_DateTime, Send_Info FROM SJNote"
                               " WHERE Info_Sort=1 AND Info_Del_State=0 ORDER BY ID"))) {
        if (error)
            *error = StoreFailure::describe(q.lastError());
        return out;
    }
    while (q.next()) {
        const QString sender = q.value(1).toString();
        // The sender is split at its first bar into name and number: "A|123" gives "A" and "123".
        // Without a bar, both cells are empty.
        const qsizetype bar = sender.indexOf(QLatin1Char('|'));
        out.append({ q.value(0).toInt() == MessageCodes::Unread ? QStringLiteral("未读") : QStringLiteral("已读"),
            bar < 0 ? QString() : sender.left(bar), bar < 0 ? QString() : sender.mid(bar + 1), q.value(2).toString(),
            q.value(3).toString() });
    }
    return out;
}

QString writeRows(
    const QString &file, const QList<QStringList> &rows, const CancelFlag *cancel, std::atomic<qint64> *done)
{
    XlsxBook book(file);
    for (int r = 0; r < rows.size(); ++r) {
        if (CancelFlag::stopAt(cancel, r + 1))
            return CancelFlag::CancelledText;
        const QStringList &cells = rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            XlsxBook::Style style = XlsxBook::Style::Plain;
            // Only the caption row is styled; its fifth cell is centred.
            if (r == 0)
                style = c == 4 ? XlsxBook::Style::CentredHeading : XlsxBook::Style::Heading;
            book.write(r, c, cells[c], style);
        }
        // Row 0 holds the captions, so after row r exactly r messages have been written.
        if (done && r > 0)
            done->store(r);
    }
    book.fitColumns();
    // A cancel that arrives while the columns are fitted still returns before the book is closed.
    if (cancel && cancel->isSet())
        return CancelFlag::CancelledText;
    return book.close() ? QString() : book.error();
}

QString write(QSqlDatabase db, const QString &file, int *count)
{
    QString error;
    const QList<QStringList> all = rows(db, &error);
    if (count)
        *count = int(all.size()) - 1;
    if (!error.isEmpty())
        return error;
    if (all.size() <= 1)
        return QString();
    return writeRows(file, all);
}

} // namespace InboxExport
