/*
 * Keeps, for each place, a ten-bit mask of the allowed digits 0 to 9, with every digit allowed at
 * construction. passes() checks a number's last PlaceCount digits against these masks, one place
 * per digit.
 */
#include "DigitFilter.h"

namespace {
constexpr quint16 AllDigits = 0x3ff;
}

DigitFilter::DigitFilter()
{
    allowAll();
}

void DigitFilter::set(Place place, int digit, bool allowed)
{
    // A place or digit out of range is ignored here, and allowed() reads it as not allowed.
    if (place < 0 || place >= PlaceCount || digit < 0 || digit > 9)
        return;
    const quint16 bit = quint16(1u << digit);
    m_mask[place] = allowed ? quint16(m_mask[place] | bit) : quint16(m_mask[place] & ~bit);
}

bool DigitFilter::allowed(Place place, int digit) const
{
    if (place < 0 || place >= PlaceCount || digit < 0 || digit > 9)
        return false;
    return m_mask[place] & (1u << digit);
}

void DigitFilter::allowAll()
{
    m_mask.fill(AllDigits);
}

void DigitFilter::invert()
{
    // Masked to ten bits so that the unused high bits stay clear after the flip.
    for (quint16 &mask : m_mask)
        mask = quint16(~mask & AllDigits);
}

bool DigitFilter::passes(const QString &number) const
{
    // A shorter text fails, as does a non-digit among the last PlaceCount characters. Characters
    // before those are not checked.
    if (number.size() < PlaceCount)
        return false;
    const qsizetype first = number.size() - PlaceCount;
    for (int place = 0; place < PlaceCount; ++place) {
        const QChar c = number.at(first + place);
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || !allowed(Place(place), c.unicode() - '0'))
            return false;
    }
    return true;
}

bool DigitFilter::passes(qint64 number) const
{
    if (number < 0)
        return false;
    // Units first: the places from the right.
    for (int place = Units; place >= Thousands; --place) {
        if (!allowed(Place(place), int(number % 10)))
            return false;
        number /= 10;
    }
    return true;
}
