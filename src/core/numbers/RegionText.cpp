#include "RegionText.h"

#include <array>

namespace {

struct Division
{
    const char *stored; // the name kept in the data; autonomous regions carry no "省"
    const char *other; // another way the texts write it, or nullptr
    bool municipality;
};

// Longer names first where one begins with another is not needed: no two of these share a start.
constexpr std::array<Division, 34> Divisions { {
    { "北京市", "北京", true },
    { "天津市", "天津", true },
    { "上海市", "上海", true },
    { "重庆市", "重庆", true },
    { "河北省", nullptr, false },
    { "山西省", nullptr, false },
    { "辽宁省", nullptr, false },
    { "吉林省", nullptr, false },
    { "黑龙江省", nullptr, false },
    { "江苏省", nullptr, false },
    { "浙江省", nullptr, false },
    { "安徽省", nullptr, false },
    { "福建省", nullptr, false },
    { "江西省", nullptr, false },
    { "山东省", nullptr, false },
    { "河南省", nullptr, false },
    { "湖北省", nullptr, false },
    { "湖南省", nullptr, false },
    { "广东省", nullptr, false },
    { "海南省", nullptr, false },
    { "四川省", nullptr, false },
    { "贵州省", nullptr, false },
    { "云南省", nullptr, false },
    { "陕西省", nullptr, false },
    { "甘肃省", nullptr, false },
    { "青海省", nullptr, false },
    { "台湾省", nullptr, false },
    { "内蒙古", "内蒙古自治区", false },
    { "广西", "广西壮族自治区", false },
    { "西藏", "西藏自治区", false },
    { "宁夏", "宁夏回族自治区", false },
    { "新疆", "新疆维吾尔自治区", false },
    { "香港", "香港特别行政区", false },
    { "澳门", "澳门特别行政区", false },
} };

// How much of `text` the division's name takes, the longer spelling first; 0 when it is not there.
qsizetype prefixLength(const QString &text, const Division &division)
{
    const QString stored = QString::fromUtf8(division.stored);
    const QString other = division.other ? QString::fromUtf8(division.other) : QString();
    const QString &longer = other.size() > stored.size() ? other : stored;
    const QString &shorter = other.size() > stored.size() ? stored : other;
    if (text.startsWith(longer))
        return longer.size();
    if (!shorter.isEmpty() && text.startsWith(shorter))
        return shorter.size();
    return 0;
}

// Endings of place names in the data, longer ones first where one ends another ("自治区" before
// "区" would matter, were "区" here).
constexpr std::array<const char *, RegionText::NameFormCount - 2> NameEndings {
    "特别行政区",
    "自治区",
    "自治州",
    "地区",
    "林区",
    "省",
    "市",
};

} // namespace

RegionText::Place RegionText::split(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const Division &division : Divisions) {
        const qsizetype length = prefixLength(trimmed, division);
        if (length == 0)
            continue;
        Place place;
        place.province = QString::fromUtf8(division.stored);
        QStringList cities;
        for (const QString &part : trimmed.mid(length).split(QChar(0x3001))) { // "、"
            const QString city = part.trimmed();
            if (!city.isEmpty() && !cities.contains(city))
                cities.append(city);
        }
        if (cities.isEmpty() && division.municipality)
            cities.append(place.province);
        place.cities = cities;
        return place;
    }
    return {};
}

QStringList RegionText::nameForms(const QString &typed)
{
    const QString text = typed.trimmed();
    QString stem = text;
    for (const char *ending : NameEndings) {
        const QString suffix = QString::fromUtf8(ending);
        if (text.size() > suffix.size() && text.endsWith(suffix)) {
            stem = text.left(text.size() - suffix.size());
            break;
        }
    }
    QStringList forms { text, stem };
    for (const char *ending : NameEndings)
        forms.append(stem.isEmpty() ? text : stem + QString::fromUtf8(ending));
    return forms;
}
