/*
 * Turns stored codes, counters and message text into the network class and the display strings
 * that the header declares. Each function stands alone, works only on its arguments and keeps no
 * state.
 */
#include "MessageCodes.h"

#include <iterator>

namespace MessageCodes {

int ClassifyNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return OtherNumber;
    int value = 0;
    // Only the first three characters count, and a non-digit stops the loop: "13a5" gives 13 and
    // "+8613" gives 0, both OtherNumber.
    for (QChar c : trimmed.left(3)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value >= 130 && value <= 132)
        return UnicomGsm;
    if (value == 133)
        return UnicomCdma;
    if (value >= 134 && value <= 139)
        return MobileGsm;
    if (value == 106)
        return ServiceNumber;
    return OtherNumber;
}

QString ValidityLabel(int yxDays)
{
    static const char *const labels[] = { "15分钟", "30分钟", "45分钟", "1小时", "3小时", "6小时", "9小时", "12小时",
        "1天", "2天", "3天", "4天", "5天", "6天", "1星期" };
    // Codes 0 to 14 pick a label; any other code, MaxValidity included, gets the default label.
    if (yxDays >= 0 && yxDays < int(std::size(labels)))
        return QString::fromUtf8(labels[yxDays]);
    return QStringLiteral("最大有效期");
}

QString PriorityLabel(int sendOder)
{
    switch (sendOder) {
    case Normal:
        return QStringLiteral("普通");
    case Urgent:
        return QStringLiteral("加急");
    case Emergency:
        return QStringLiteral("紧急");
    default:
        return QString();
    }
}

QString Percent_Print(qint64 sendWf, qint64 sendYf, qint64 sendErr)
{
    const qint64 done = sendYf + sendErr;
    const qint64 total = sendWf + done;
    if (done == 0 || total == 0)
        return QStringLiteral("0%");
    // Integer division truncates: 3 waiting, 1 sent and 1 failed give 2 * 100 / 5 = "40%".
    return QString::number(done * 100 / total) + QLatin1Char('%');
}

bool IsWapContent(const QString &sendInfo)
{
    return sendInfo.contains(QChar(0x00A7));
}

QString ContentText(const QString &sendInfo)
{
    if (!IsWapContent(sendInfo))
        return sendInfo;
    // Skips the five-character prefix, then splits at the first "§". Without one, the whole rest
    // is the address and the subject stays empty.
    const QString rest = sendInfo.mid(5);
    const int cut = rest.indexOf(QChar(0x00A7));
    const QString address = cut < 0 ? rest : rest.left(cut);
    const QString subject = cut < 0 ? QString() : rest.mid(cut + 1);
    return QStringLiteral("WAP主题：%1　WAP网址：%2").arg(subject, address);
}

QString RecipientSummary(const QString &firstName, const QString &firstNumber, qint64 total, bool received)
{
    const QString party = firstName.isEmpty() ? firstNumber : firstName;
    if (received || total == 1)
        return party;
    // One arg() call: a name holding "%1" or "%2" must not take the total's place.
    return QStringLiteral("%1…共%2人").arg(party, QString::number(total));
}

} // namespace MessageCodes
