#pragma once

#include "DigitFilter.h"

#include <QString>
#include <QStringList>
#include <functional>

class CancelFlag;
class QRandomGenerator;

// Generates mobile numbers over a range for mass mailings: every step-th number from the start to
// the end, or with the random rule a number drawn from below each step, keeping only those the
// digit filter lets through.
class NumberGenerator final
{
public:
    enum class Rule { Increasing, Random };

    // Why a set of parameters is refused, in the order the window checks them.
    enum class Problem {
        None,
        StartNotElevenDigits,
        EndNotElevenDigits,
        StepEmpty,
        StepNotPositive,
        RandomStepTooSmall,
        StartAfterEnd,
        TooMany,
    };

    // Above this many candidates the operator is asked first.
    static constexpr qint64 ConfirmAbove = 100000;
    // A range of more candidates is refused: its numbers would not fit in memory, let alone in a
    // mailing.
    static constexpr qint64 MaxCandidates = 10000000;
    static constexpr int Digits = 11;
    static constexpr qint64 RandomStepMinimum = 3;

    struct Params
    {
        QString start;
        QString end;
        QString step = QStringLiteral("1");
        Rule rule = Rule::Increasing;
        DigitFilter filter;
    };

    // Parameters checked and turned into values.
    struct Range
    {
        qint64 start = 0;
        qint64 end = 0;
        qint64 step = 1;
        // How many values the walk visits (before the filter).
        qint64 candidates() const { return (end - start) / step + 1; }
    };

    static Problem check(const Params &params, Range *range = nullptr);
    static QString problemText(Problem problem);
    static QString problemTitle(Problem problem);

    // Walks the range and returns the numbers that pass the filter and that `skip` (may be empty)
    // does not refuse, in increasing order. `random` draws the random rule's offsets (the global
    // generator when null). Stops early, returning what it has, when `cancel` is set; `progress`
    // (may be empty) is told how many candidates have been visited, every few thousand.
    static QStringList generate(const Params &params, const std::function<bool(const QString &)> &skip,
        const CancelFlag *cancel = nullptr, const std::function<void(qint64)> &progress = {},
        QRandomGenerator *random = nullptr);
};
