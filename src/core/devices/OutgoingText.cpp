#include "OutgoingText.h"

#include "SendSlot.h"
#include "core/base/SystemSettings.h"

using namespace MessageCodes;

QString OutgoingText::of(const SendSlot &s, const SystemSettings *settings)
{
    QString content = s.Send_Info;
    if (settings && settings->AUTO_SEND_TO_FRIEND && !content.isEmpty())
        content += RecommendationSignature;
    // Only what operators write is marketing; a WAP push has no room for the unsubscribe
    // signature; and a text that already ends with it is not signed twice.
    if (settings && settings->OptOutSign && s.origin == OperatorMessage && !content.isEmpty() && !IsWapContent(content)
        && !content.endsWith(settings->OptOutSignInfo))
        content += settings->OptOutSignInfo;
    return content;
}

QString OutgoingText::oneLine(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

QList<NumberGroup> OutgoingText::groupsFor(const QString &network)
{
    using G = NumberGroup;
    if (network == u"所有网络用户")
        return { G::Mobile, G::UnicomGsm, G::UnicomCdma, G::Other };
    if (network == u"移动GSM用户")
        return { G::Mobile, G::Other };
    if (network == u"联通所有用户")
        return { G::UnicomGsm, G::UnicomCdma, G::Other };
    if (network == u"联通GSM用户")
        return { G::UnicomGsm, G::Other };
    if (network == u"联通CDMA用户")
        return { G::UnicomCdma, G::Other };
    return {};
}
