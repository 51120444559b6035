#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The Linker_Info columns a file's fields can be mapped to, in the order of the mapping dialog,
// with their labels; the automatic mapping of a file's header; and the conversion of one record
// into column values.
class ContactImportFields final
{
public:
    struct Target
    {
        QString column; // Linker_Info column
        QString label; // what the mapping dialog shows
    };

    // The mapping dialog's rows: the 36 contact fields, then the display name and the
    // categories (so that an exported book comes back with nothing lost).
    static const QList<Target> &targets();
    static int indexOfColumn(const QString &column);

    // For each target, the position of the header field it maps to, or -1. A field maps to the
    // target whose label or column name it is (case and surrounding blanks ignored), or to one
    // of a few usual names ("手机" → 移动电话, the export's captions); each field is used once.
    static QList<int> autoMap(const QStringList &header);

    // The values of one record: for each mapped target, its column ← the field at the mapped
    // position (missing fields are empty). Empty texts are left out; the sex becomes its code
    // (男/0 → 0, 女/1 → 1, anything else 2) and the birthday a QDate, left out when the text is
    // no date.
    static QVariantMap recordFields(const QStringList &record, const QList<int> &mapping);

    static int sexCode(const QString &text);
    // "yyyy-MM-dd", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd", with or without a time after it.
    static QDate parseDate(const QString &text);
};
