/*
 * Turns the rows of the old address-book table into an OldBook, splitting them into directories
 * and contacts. book() picks the kind of each row from P2 and hands contact rows to
 * contactFields(), which builds a column-name-to-value map. contactFields() uses dateOf() and
 * isTrue() for the typed cells and the two tables below for the text fields. The helpers read
 * cells by field name and treat any non-text cell as empty text.
 */
#include "OldBookMapping.h"

#include "ContactTables.h"

#include <cmath>

namespace {

// Day counts are added to this date: 1.0 gives 1899-12-31 and 2.5 gives 1900-01-01.
const QDate DayZero(1899, 12, 30);

// A cell of any kind other than text reads as an empty string, so callers treat it the same as an
// empty field.
QString textOf(const Jet4Table::Row &row, const char *field)
{
    const Jet4Table::Cell cell = row.value(QString::fromLatin1(field));
    return cell.kind == Jet4Table::Cell::Kind::Text ? cell.text : QString();
}

// Spaces are trimmed first, and toLongLong gives 0 for empty or non-numeric text, so a missing
// number becomes 0.
qint64 numberOf(const Jet4Table::Row &row, const char *field)
{
    return textOf(row, field).trimmed().toLongLong();
}

// Fields copied as text, old field → column.
constexpr const char *TextFields[][2] = {
    { "P4", "Link_men" },
    { "P5", "Link_Sort" },
    { "P10", "Link_Tel" },
    { "P11", "Link_Call" },
    { "P12", "Email1" },
    { "P13", "Email2" },
    { "P14", "Link_Http" },
    { "P15", "Link_Tel1" },
    { "P16", "Link_Tel2" },
    { "P17", "Fax" },
    { "P18", "Homeworker" },
    { "P19", "Remark" },
    { "P20", "Adress_Country" },
    { "P21", "Adress_Section" },
    { "P22", "Adress_City" },
    { "P23", "Adress_Area" },
    { "P26", "Adress_Detail" },
    { "P27", "Adress_Link_Code" },
    { "P28", "Yehu_Unit" },
    { "P29", "Yehu_Part" },
    { "P30", "Yehu_Duty" },
    { "P31", "Yehu_Tel1" },
    { "P32", "Yehu_Tel2" },
    { "P33", "Yehu_Tel3" },
    { "P34", "Yehu_Fax" },
    { "P35", "Yehu_Http" },
    { "P36", "Yehu_Country" },
    { "P37", "Yehu_Section" },
    { "P38", "Yehu_City" },
    { "P39", "Yehu_Area" },
    { "P42", "Yehu_Detail" },
    { "P43", "Yehu_Link_Code" },
    { "P44", "Other_Remark" },
};

// Streets stored in two parts, joined with a comma.
constexpr const char *JoinedFields[][3] = {
    { "P24", "P25", "Adress_Small_Area" },
    { "P40", "P41", "Yehu_Small_Area" },
};

} // namespace

QDate OldBookMapping::dateOf(const Jet4Table::Cell &cell)
{
    // NaN and infinity are refused before the conversion to qint64, where they would have no
    // defined result. Zero counts as "no date".
    if (cell.kind != Jet4Table::Cell::Kind::Days || !std::isfinite(cell.days) || cell.days == 0)
        return QDate();
    // Jet keeps dates before the day zero as a negative day with a positive time of day, so the
    // day is the whole part towards zero.
    return DayZero.addDays(qint64(std::trunc(cell.days)));
}

bool OldBookMapping::isTrue(const Jet4Table::Cell &cell)
{
    if (cell.kind != Jet4Table::Cell::Kind::Text)
        return false;
    // Trimming lets " 1 " count as yes.
    const QString t = cell.text.trimmed();
    // "1", "-1" and "true" in any case are yes. Anything else, including "0" and empty text, is
    // no.
    return t == QLatin1String("1") || t == QLatin1String("-1")
        || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QVariantMap OldBookMapping::contactFields(const Jet4Table::Row &row, qint64 operatorId)
{
    QVariantMap fields;
    // Empty values are left out, so the map holds only columns that have text.
    for (const auto &[field, column] : TextFields) {
        const QString value = textOf(row, field);
        if (!value.isEmpty())
            fields.insert(QString::fromLatin1(column), value);
    }
    for (const auto &[first, second, column] : JoinedFields) {
        const QString a = textOf(row, first);
        const QString b = textOf(row, second);
        // For example, P24 "X" and P25 empty give "X,". When both parts are empty the column is
        // left out.
        if (!a.isEmpty() || !b.isEmpty())
            fields.insert(QString::fromLatin1(column), a + QLatin1Char(',') + b);
    }
    // The value is the operator's ID when P6 is yes, and 0 otherwise.
    fields.insert(QStringLiteral("Personally"), isTrue(row.value(QStringLiteral("P6"))) ? operatorId : 0);
    // The old program stored the sex as its text: anything but 男 or 女 is unknown.
    const QString sex = textOf(row, "P8").trimmed();
    fields.insert(QStringLiteral("Sex"),
        int(sex == QStringLiteral("男")       ? ContactTables::Male
                : sex == QStringLiteral("女") ? ContactTables::Female
                                              : ContactTables::UnknownSex));
    // A cell that gives no date leaves Birthday out of the map.
    const QDate birthday = dateOf(row.value(QStringLiteral("P9")));
    if (birthday.isValid())
        fields.insert(QStringLiteral("Birthday"), birthday);
    return fields;
}

OldBook OldBookMapping::book(const QList<Jet4Table::Row> &rows, qint64 operatorId)
{
    OldBook book;
    // A row whose P2 is missing, not text or not yes becomes a directory, numbered from P1 and
    // named from P4. Both lists keep the table order.
    for (const Jet4Table::Row &row : rows) {
        if (isTrue(row.value(QStringLiteral("P2"))))
            book.contacts.append({ numberOf(row, "P3"), contactFields(row, operatorId) });
        else
            book.directories.append({ numberOf(row, "P1"), textOf(row, "P4") });
    }
    return book;
}
