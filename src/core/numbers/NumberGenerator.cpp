#include "NumberGenerator.h"

#include "core/base/CancelFlag.h"

#include <QRandomGenerator>

namespace {

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

NumberGenerator::Problem NumberGenerator::check(const Params &params, Range *range)
{
    const QString start = params.start.trimmed();
    const QString end = params.end.trimmed();
    const QString step = params.step.trimmed();
    if (start.size() != Digits || !allDigits(start))
        return Problem::StartNotElevenDigits;
    if (end.size() != Digits || !allDigits(end))
        return Problem::EndNotElevenDigits;
    if (step.isEmpty())
        return Problem::StepEmpty;
    // Ten digits of step already span every eleven-digit range; longer texts are no number.
    bool ok = false;
    const qint64 stepValue = step.size() <= Digits && allDigits(step) ? step.toLongLong(&ok) : 0;
    if (!ok || stepValue < 1)
        return Problem::StepNotPositive;
    if (params.rule == Rule::Random && stepValue < RandomStepMinimum)
        return Problem::RandomStepTooSmall;
    const qint64 startValue = start.toLongLong();
    const qint64 endValue = end.toLongLong();
    if (startValue > endValue)
        return Problem::StartAfterEnd;
    const Range checked { startValue, endValue, stepValue };
    if (checked.candidates() > MaxCandidates)
        return Problem::TooMany;
    if (range)
        *range = checked;
    return Problem::None;
}

QString NumberGenerator::problemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::StartNotElevenDigits:
        return QStringLiteral("起始号码必须是11位数字！");
    case Problem::EndNotElevenDigits:
        return QStringLiteral("结束号码必须是11位数字！");
    case Problem::StepEmpty:
        return QStringLiteral("间隔数不可为空，请补充。");
    case Problem::StepNotPositive:
        return QStringLiteral("间隔数必须是不小于1的整数。");
    case Problem::RandomStepTooSmall:
        return QStringLiteral("“随机生成”“间隔数”不可少于3");
    case Problem::StartAfterEnd:
        return QStringLiteral("起始号码不可大于结束号码！");
    case Problem::TooMany:
        return QStringLiteral("一次最多生成 %1 个号码，请缩小号码范围或加大间隔数。").arg(MaxCandidates);
    }
    return QString();
}

QString NumberGenerator::problemTitle(Problem problem)
{
    switch (problem) {
    case Problem::StartNotElevenDigits:
    case Problem::EndNotElevenDigits:
        return QStringLiteral("码段过短");
    case Problem::StepEmpty:
    case Problem::StepNotPositive:
        return QStringLiteral("间隔为空");
    case Problem::RandomStepTooSmall:
        return QStringLiteral("间隔数太短");
    case Problem::None:
    case Problem::StartAfterEnd:
    case Problem::TooMany:
        break;
    }
    return QStringLiteral("提示信息");
}

NumberGenerator::Numbers NumberGenerator::generate(const Params &params, const std::function<bool(qint64)> &skip,
    const CancelFlag *cancel, const std::function<void(qint64)> &progress, QRandomGenerator *random)
{
    Range range;
    if (check(params, &range) != Problem::None)
        return {};
    if (!random)
        random = QRandomGenerator::global();
    Numbers numbers;
    // At most MaxCandidates values: reserving them at once spares the copies of a growing list,
    // whose old and new blocks would both be held at the moment it grows.
    numbers.reserve(range.candidates());
    qsizetype visited = 0;
    // Every candidate is tested on its own: jumping ahead over blocks that cannot pass would also
    // jump over numbers of the next block that can.
    for (qint64 n = range.start; n <= range.end; n += range.step) {
        ++visited;
        if (CancelFlag::stopAt(cancel, visited))
            break;
        if (progress && (visited & 4095) == 0)
            progress(visited);
        qint64 candidate = n;
        // The offset stays below the step, so that a drawn number never falls on the previous
        // step's and every number is new.
        if (params.rule == Rule::Random && n > range.start && n < range.end)
            candidate -= qint64(random->bounded(quint64(range.step)));
        if (!params.filter.passes(candidate))
            continue;
        if (skip && skip(candidate))
            continue;
        numbers.append(candidate);
    }
    if (progress)
        progress(visited);
    numbers.squeeze();
    return numbers;
}

QString NumberGenerator::text(qint64 number)
{
    constexpr qint64 Limit = 100000000000LL; // 10^Digits
    if (number < 0 || number >= Limit)
        return QString::number(number);
    // Written digit by digit into one allocation: a million of these are made for a large range.
    QString digits(Digits, Qt::Uninitialized);
    for (int i = Digits - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + char16_t(number % 10));
        number /= 10;
    }
    return digits;
}

QStringList NumberGenerator::texts(const Numbers &numbers)
{
    QStringList list;
    list.reserve(numbers.size());
    for (const qint64 number : numbers)
        list.append(text(number));
    return list;
}

std::optional<qint64> NumberGenerator::valueOf(const QString &number)
{
    if (number.size() != Digits || !allDigits(number))
        return std::nullopt;
    return number.toLongLong();
}
