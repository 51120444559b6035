/*
 * Keeps the opt-out keywords: split() cuts the operator's line into words, refusal() rejects words
 * customers would write anyway, fromLine() builds the list used at run time, and problem() gives
 * the dialog's message for the first refused word. Every comparison goes through folded(), so a
 * reply matches a keyword only when both reduce to the same characters after width, case, filler
 * and traditional-form folding.
 */
#include "UnsubscribeWords.h"

#include <QRegularExpression>

namespace {

// Traditional forms of the characters of the default words, as phones set to traditional input
// send them.
QChar simplified(QChar c)
{
    // (退, 定, 取 and 消 are written alike in both.)
    return c == u'訂' ? QChar(u'订') : c;
}

// What carries no letter of a word: punctuation, spaces and line breaks, invisible format
// characters (zero-width space and joiners, the byte-order mark) and symbols such as "~".
bool isFiller(QChar c)
{
    // Letters, digits and Han characters fall outside these categories and are kept; "退订!" and "退
    // 订" both fold to "退订".
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
        return true;
    default:
        // Variation selectors and other marks a keyboard adds to nothing visible.
        return c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F;
    }
}

bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

} // namespace

QStringList UnsubscribeWords::defaults()
{
    return { QStringLiteral("T"), QStringLiteral("TD"), QStringLiteral("退订"), QStringLiteral("退定"),
        QStringLiteral("取消"), QStringLiteral("N") };
}

QStringList UnsubscribeWords::commonWords()
{
    return { QStringLiteral("你好"), QStringLiteral("您好"), QStringLiteral("谢谢"), QStringLiteral("好的"),
        QStringLiteral("收到"), QStringLiteral("在吗"), QStringLiteral("是的"), QStringLiteral("可以"),
        QStringLiteral("知道了"), QStringLiteral("谢谢你"), QStringLiteral("谢谢您"), QStringLiteral("多谢"),
        QStringLiteral("嗯嗯"), QStringLiteral("哈哈"), QStringLiteral("OK"), QStringLiteral("好了"),
        QStringLiteral("不是"), QStringLiteral("什么") };
}

QStringList UnsubscribeWords::split(const QString &line)
{
    // Operators type Chinese commas and enumeration marks as often as ASCII ones.
    static const QRegularExpression separators(QStringLiteral("[,，、;；]"));
    QStringList words;
    // Duplicates are removed by exact text here; width and case variants are merged later in
    // fromLine().
    for (const QString &part : line.split(separators)) {
        const QString word = part.trimmed();
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words;
}

QStringList UnsubscribeWords::fromLine(const QString &line)
{
    QStringList words;
    QStringList dropped;
    QStringList seen; // folded: "TD" and "ｔｄ" are one word
    for (const QString &typed : split(line)) {
        // NFKC turns full-width forms into ASCII ones before the word is checked and kept, so the
        // saved list holds "TD" for a typed "ＴＤ".
        const QString word = typed.normalized(QString::NormalizationForm_KC).trimmed();
        if (refusal(word) != Refusal::None) {
            dropped << word;
            continue;
        }
        const QString f = folded(word);
        if (seen.contains(f))
            continue;
        seen << f;
        words << word;
    }
    if (!dropped.isEmpty())
        qWarning("opt-out words left out, customers write them in ordinary messages: %s",
            qPrintable(dropped.join(QLatin1Char(','))));
    // When every word was refused or the line was blank, the defaults are returned, so the list is
    // never empty.
    return words.isEmpty() ? defaults() : words;
}

QString UnsubscribeWords::toLine(const QStringList &words)
{
    return words.join(QLatin1Char(','));
}

UnsubscribeWords::Refusal UnsubscribeWords::refusal(const QString &word)
{
    const QString f = folded(word);
    if (f.isEmpty())
        return Refusal::Empty;
    // Only a lone Han character is refused; a lone Latin letter such as "T" or "N" passes, as the
    // defaults rely on.
    if (f.size() == 1 && isHan(f.front()))
        return Refusal::SingleCharacter;
    for (const QString &common : commonWords())
        if (folded(common) == f)
            return Refusal::CommonWord;
    return Refusal::None;
}

QString UnsubscribeWords::problem(const QString &line)
{
    for (const QString &word : split(line)) {
        switch (refusal(word)) {
        case Refusal::None:
            break;
        case Refusal::Empty:
            return QStringLiteral("退订关键词“%1”中没有文字，不能使用。").arg(word);
        case Refusal::SingleCharacter:
            return QStringLiteral("退订关键词“%1”只有一个汉字，顾客的普通短信也可能只写这一个字，不能使用。").arg(word);
        case Refusal::CommonWord:
            return QStringLiteral("退订关键词“%1”是顾客普通短信中的常用语，会把普通回复当作退订，不能使用。").arg(word);
        }
    }
    return QString();
}

QString UnsubscribeWords::folded(const QString &text)
{
    // Case folding comes after NFKC so that full-width letters are first made ASCII: "ｔｄ" becomes
    // "td", as does "TD".
    const QString wide = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString f;
    f.reserve(wide.size());
    for (const QChar c : wide) {
        if (!isFiller(c))
            f += simplified(c);
    }
    return f;
}

bool UnsubscribeWords::matches(const QString &text, const QStringList &words)
{
    // The whole folded reply must equal a folded word: "请退订" does not match "退订", and a reply of
    // only punctuation folds to "" and matches nothing.
    const QString reply = folded(text);
    if (reply.isEmpty())
        return false;
    for (const QString &word : words)
        if (folded(word) == reply)
            return true;
    return false;
}
