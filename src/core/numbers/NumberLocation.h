#pragma once

#include <QString>

// One answer of the number location: where a segment's numbers are issued, or a city found by
// name or area code (then without a card type). Missing values are empty texts.
struct NumberLocation
{
    QString province;
    QString city;
    QString telCode;
    QString postalCode;
    QString simType;
};
