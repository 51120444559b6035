#include "UnsubscribeWords.h"

#include <QRegularExpression>

QStringList UnsubscribeWords::defaults()
{
    return { QStringLiteral("T"), QStringLiteral("TD"), QStringLiteral("退订"), QStringLiteral("退定"),
        QStringLiteral("取消"), QStringLiteral("N") };
}

QStringList UnsubscribeWords::fromLine(const QString &line)
{
    // Operators type Chinese commas and enumeration marks as often as ASCII ones.
    static const QRegularExpression separators(QStringLiteral("[,，、;；]"));
    QStringList words;
    for (const QString &part : line.split(separators)) {
        const QString word = part.normalized(QString::NormalizationForm_KC).trimmed();
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words.isEmpty() ? defaults() : words;
}

QString UnsubscribeWords::toLine(const QStringList &words)
{
    return words.join(QLatin1Char(','));
}

QString UnsubscribeWords::folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
}

bool UnsubscribeWords::matches(const QString &text, const QStringList &words)
{
    const QString reply = folded(text);
    if (reply.isEmpty())
        return false;
    for (const QString &word : words)
        if (folded(word) == reply)
            return true;
    return false;
}
