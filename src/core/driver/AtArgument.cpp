/*
 * Checks the texts that are placed inside AT commands, allowing only ASCII digits.
 */
#include "AtArgument.h"

#include <algorithm>

namespace AtArgument {

bool isServiceCentre(const QString &text)
{
    if (text.isEmpty())
        return true;
    const qsizetype start = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const qsizetype digits = text.size() - start;
    // A lone "+" has 0 digits and is rejected, and so is a number longer than MaxCentreDigits.
    if (digits < 1 || digits > MaxCentreDigits)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isStorageIndex(const QString &text)
{
    constexpr qsizetype MaxIndexDigits = 5;
    // For example, "00000" is accepted, while "123456" and "" are rejected.
    if (text.isEmpty() || text.size() > MaxIndexDigits)
        return false;
    return std::all_of(
        text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace AtArgument
