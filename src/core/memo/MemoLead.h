#pragma once

#include <QString>

// The lead times a memo's reminder and its notice by message may be given (Wake_Time,
// Inform_Time): codes 0 to 27, "0 分钟" to "4 周".
class MemoLead final
{
public:
    static constexpr int CodeCount = 28;

    // The length of the lead in minutes; 0 for code 0 and for a code outside the list.
    static int minutes(int code);
    // The text shown for the code; empty outside the list.
    static QString text(int code);

private:
    MemoLead() = delete;
};
