#pragma once

#include <QString>

// Places a call: the program hands the dial string to whatever the desktop uses for calls; tests
// put a recording double in its place.
class Dialer
{
public:
    struct Result
    {
        bool placed = false;
        QString reason; // why not, when not placed
    };

    virtual ~Dialer() = default;
    virtual Result call(const QString &dialString) = 0;
};
