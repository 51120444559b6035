#pragma once

#include "DigitFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
    static constexpr qint64 ConfirmAbove = 1000000;
    // A range of more candidates is refused: it is more than any mailing.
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

    // Generated numbers are held as values until they are shown: eight bytes each rather than the
    // fifty-odd of a string, so that the largest range stays well within memory.
    using Numbers = QList<qint64>;

    static Problem check(const Params &params, Range *range = nullptr);
    // Whether the operator is asked before a range of that many candidates is walked.
    static bool asksFirst(qint64 candidates) { return candidates > ConfirmAbove; }
    static QString problemText(Problem problem);
    static QString problemTitle(Problem problem);

    // Walks the range and returns the numbers that pass the filter and that `skip` (may be empty)
    // does not refuse, in increasing order. `random` draws the random rule's offsets (the global
    // generator when null). Stops early, returning what it has, when `cancel` is set; `progress`
    // (may be empty) is told how many candidates have been visited, every few thousand.
    static Numbers generate(const Params &params, const std::function<bool(qint64)> &skip,
        const CancelFlag *cancel = nullptr, const std::function<void(qint64)> &progress = {},
        QRandomGenerator *random = nullptr);

    // A generated number as it is shown: eleven digits, with the zeros in front it was typed with.
    static QString text(qint64 number);
    static QStringList texts(const Numbers &numbers);
    // The value of a number written as exactly eleven digits, as generate() holds it; no value
    // for any other text.
    static std::optional<qint64> valueOf(const QString &number);
};
