#pragma once

#include <QString>
#include <QStringList>

// Splits a place text of the number data ("江苏省常州市", "新疆塔城地区", "北京市",
// "辽宁省沈阳市、铁岭市、抚顺市") into its province-level division and its cities.
class RegionText final
{
public:
    struct Place
    {
        QString province; // the division's name as this program stores it: "江苏省", "新疆", "北京市"
        QStringList cities; // one or more; a municipality is its own city
    };

    // No province (an empty place) when the text does not begin with a known division.
    static Place split(const QString &text);

    // The names a place typed in a search may be stored under: its stem (the typed text without
    // an ending such as "市", "省" or "自治区") and the stem with each ending, so that "深圳" and
    // "深圳市" both find 深圳市. Always NameFormCount texts (repeats where the stem is empty), so
    // that a statement can bind them to a fixed list of placeholders; the text as typed (trimmed)
    // comes first.
    static constexpr int NameFormCount = 9;
    static QStringList nameForms(const QString &typed);
};
