#pragma once

#include <QString>
#include <array>

// Which digits each of the last four places of a number may hold (thousands, hundreds, tens,
// units): the generator keeps only numbers whose every place is allowed.
class DigitFilter final
{
public:
    enum Place : int { Thousands, Hundreds, Tens, Units, PlaceCount };

    // Every digit allowed everywhere.
    DigitFilter();

    void set(Place place, int digit, bool allowed);
    bool allowed(Place place, int digit) const;
    void allowAll();
    void invert();

    // Whether the last four digits of `number` pass; a number of fewer than four digits or with a
    // non-digit among its last four never does.
    bool passes(const QString &number) const;
    // The same for a number held as a value.
    bool passes(qint64 number) const;

private:
    std::array<quint16, PlaceCount> m_mask {}; // bit d set: digit d allowed
};
