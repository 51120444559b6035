/*
 * Describes the Linker_Info columns a contact file can fill, matches a file's header to them, and
 * converts one record into column values. targets() builds the list once, and its order fixes the
 * positions used everywhere else. autoMap() returns one source-field position per target, and
 * recordFields() later uses that same list with each record. Header names are matched after
 * normalised(): first against each target's label and column, then against a fixed table of
 * aliases.
 */
#include "ContactImportFields.h"

#include "ContactTables.h"

#include <QHash>
#include <algorithm>

namespace {

// recordFields compares target columns with these names to pick the sex and birthday conversions.
const QString SexColumn = QStringLiteral("Sex");
const QString BirthdayColumn = QStringLiteral("Birthday");

// There are 38 rows: 36 contact fields, then Link_View and Link_Sort. A target's index here is its
// index in every mapping list.
QList<ContactImportFields::Target> makeTargets()
{
    const char *const rows[][2] = {
        { "Link_men", "姓名" },
        { "Sex", "性别" },
        { "Birthday", "生日" },
        { "Link_Tel", "移动电话" },
        { "Link_Call", "寻呼机" },
        { "Email1", "默认 电子邮件" },
        { "Email2", "电子邮件2" },
        { "Link_Http", "个人主页" },
        { "Link_Tel1", "家庭电话1" },
        { "Link_Tel2", "家庭电话2" },
        { "Fax", "家庭传真" },
        { "Homeworker", "家庭成员" },
        { "Remark", "家庭附注" },
        { "Adress_Country", "家庭所在国家/地区" },
        { "Adress_Section", "家庭所在省/自治区" },
        { "Adress_City", "家庭所在城市" },
        { "Adress_Area", "家庭所在区域" },
        { "Adress_Small_Area", "家庭所在小区" },
        { "Adress_Detail", "家庭所在地址细节" },
        { "Adress_Link_Code", "家庭所在地邮编" },
        { "Yehu_Unit", "单位名称" },
        { "Yehu_Part", "部门" },
        { "Yehu_Duty", "职务" },
        { "Yehu_Tel1", "单位电话1" },
        { "Yehu_Tel2", "单位电话2" },
        { "Yehu_Tel3", "单位电话3" },
        { "Yehu_Fax", "单位传真" },
        { "Yehu_Http", "单位网站" },
        { "Yehu_Country", "单位所在国家/地区" },
        { "Yehu_Section", "单位所在省/自治区" },
        { "Yehu_City", "单位所在城市" },
        { "Yehu_Area", "单位所在区域" },
        { "Yehu_Small_Area", "单位所在小区" },
        { "Yehu_Detail", "单位所在地址细节" },
        { "Yehu_Link_Code", "单位所在地邮编" },
        { "Other_Remark", "其他附注" },
        { "Link_View", "显示" },
        { "Link_Sort", "类别" },
    };
    QList<ContactImportFields::Target> targets;
    for (const auto &row : rows)
        targets.append({ QString::fromUtf8(row[0]), QString::fromUtf8(row[1]) });
    return targets;
}

// Trims the text, lower-cases it and removes every U+0020 space (other blanks inside are kept).
// Example: " Mobile Phone " → "mobilephone", and "默认 电子邮件" → "默认电子邮件".
QString normalised(const QString &name)
{
    QString n = name.trimmed().toLower();
    n.remove(u' ');
    return n;
}

// Usual names of fields in files made by other programs, and the export's own captions.
const QHash<QString, QString> &aliases()
{
    // Built once on first use. Keys are normalised like header names so that they compare equal.
    // Each value must be a target column; an alias whose column is not a target resolves to -1 and
    // leaves the field unmapped.
    static const QHash<QString, QString> map = [] {
        const char *const pairs[][2] = {
            { "联系人", "Link_men" },
            { "名字", "Link_men" },
            { "name", "Link_men" },
            { "手机", "Link_Tel" },
            { "手机号", "Link_Tel" },
            { "手机号码", "Link_Tel" },
            { "mobile", "Link_Tel" },
            { "联系电话", "Link_Tel1" },
            { "电话", "Link_Tel1" },
            { "传真", "Fax" },
            { "电子邮件", "Email1" },
            { "邮箱", "Email1" },
            { "email", "Email1" },
            { "备注", "Remark" },
            { "所在单位", "Yehu_Unit" },
            { "单位", "Yehu_Unit" },
            { "单位名", "Yehu_Unit" },
            { "公司", "Yehu_Unit" },
            { "出生日期", "Birthday" },
            { "显示名", "Link_View" },
        };
        QHash<QString, QString> m;
        for (const auto &p : pairs)
            m.insert(normalised(QString::fromUtf8(p[0])), QString::fromUtf8(p[1]));
        return m;
    }();
    return map;
}

} // namespace

const QList<ContactImportFields::Target> &ContactImportFields::targets()
{
    // A function-local static, initialised once, so the returned reference stays valid for the
    // whole run.
    static const QList<Target> list = makeTargets();
    return list;
}

// Linear search over the targets; returns -1 when no target has that column.
int ContactImportFields::indexOfColumn(const QString &column)
{
    const QList<Target> &list = targets();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).column == column)
            return i;
    return -1;
}

QList<int> ContactImportFields::autoMap(const QStringList &header)
{
    const QList<Target> &list = targets();
    QList<int> mapping(list.size(), -1);
    QHash<QString, int> byName;
    for (int i = 0; i < list.size(); ++i) {
        byName.insert(normalised(list.at(i).label), i);
        byName.insert(normalised(list.at(i).column), i);
    }
    for (int field = 0; field < header.size(); ++field) {
        const QString name = normalised(header.at(field));
        // An exact label or column name wins; the alias table is consulted only when neither
        // matches.
        int target = byName.value(name, -1);
        if (target < 0 && aliases().contains(name))
            target = indexOfColumn(aliases().value(name));
        // The first header field that reaches a target keeps it. Example: for the header ["手机",
        // "移动电话"], both fields resolve to Link_Tel (index 3), and mapping[3] stays 0.
        if (target >= 0 && mapping.at(target) < 0)
            mapping[target] = field;
    }
    return mapping;
}

// The text is trimmed first, so " 女 " gives Female. Any other non-empty text, including "2", gives
// UnknownSex.
int ContactImportFields::sexCode(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QStringLiteral("男") || t == QStringLiteral("0"))
        return ContactTables::Male;
    if (t == QStringLiteral("女") || t == QStringLiteral("1"))
        return ContactTables::Female;
    return ContactTables::UnknownSex;
}

QDate ContactImportFields::parseDate(const QString &text)
{
    // Read by hand: a regular expression per record is most of an import's mapping time.
    const QStringView t = QStringView(text).trimmed();
    // i is the read position, shared by the number and separator helpers, which both advance it.
    qsizetype i = 0;
    // Reads at most maxDigits digits and returns -1 when none are present. Example: in "2024/3/5",
    // number(4) returns 2024 and leaves i at 4.
    const auto number = [&](int maxDigits) {
        int value = 0;
        int digits = 0;
        while (i < t.size() && digits < maxDigits && t[i].isDigit()) {
            value = value * 10 + t[i].digitValue();
            ++i;
            ++digits;
        }
        return digits == 0 ? -1 : value;
    };
    const auto separator = [&] {
        if (i < t.size() && (t[i] == u'-' || t[i] == u'/' || t[i] == u'.')) {
            ++i;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0;
    // An eight-digit compact form such as "19900315" splits into 1990, 3 and 15. Impossible parts
    // such as month 13 give an invalid QDate.
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        year = t.sliced(0, 4).toInt();
        month = t.sliced(4, 2).toInt();
        day = t.sliced(6, 2).toInt();
        return QDate(year, month, day);
    }
    year = number(4);
    // The year must be exactly four digits at the start, so "90-3-15" is refused. The two
    // separators need not match: "2024-3/15" is accepted.
    if (i != 4 || !separator())
        return QDate();
    month = number(2);
    if (month < 0 || !separator())
        return QDate();
    day = number(2);
    // After the day only the end, a space or 'T' may follow, so "2024-03-15 08:30" keeps its date.
    // In "2024-03-155", number(2) stops after "15", the trailing '5' is refused, and the result is
    // invalid.
    if (day < 0 || (i < t.size() && t[i] != u' ' && t[i] != u'T'))
        return QDate();
    // QDate is invalid for days that do not exist, such as 2023-02-30, and recordFields then
    // leaves the birthday out.
    return QDate(year, month, day);
}

QVariantMap ContactImportFields::recordFields(const QStringList &record, const QList<int> &mapping)
{
    QVariantMap fields;
    const QList<Target> &list = targets();
    // Bounded by both lists, so a shorter mapping simply leaves the later targets unmapped.
    for (int i = 0; i < list.size() && i < mapping.size(); ++i) {
        const int source = mapping.at(i);
        // A mapped position beyond a short record is treated like an empty field.
        if (source < 0 || source >= record.size())
            continue;
        const QString &value = record.at(source);
        if (value.isEmpty())
            continue;
        const QString &column = list.at(i).column;
        if (column == SexColumn) {
            // Any non-empty sex text yields a code, so the column is never dropped once the field
            // has text.
            fields.insert(column, sexCode(value));
        } else if (column == BirthdayColumn) {
            const QDate date = parseDate(value);
            if (date.isValid())
                fields.insert(column, date);
        } else {
            fields.insert(column, value);
        }
    }
    return fields;
}
