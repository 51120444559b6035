#include "AtArgument.h"

namespace AtArgument {

bool isServiceCentre(const QString &text)
{
    if (text.isEmpty())
        return true;
    const qsizetype start = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const qsizetype digits = text.size() - start;
    if (digits < 1 || digits > MaxCentreDigits)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace AtArgument
