/*
 * Maps each session step to the name the device window shows and to the AT command line it writes.
 * name is a fixed table. command chooses by the device kind in Context: CDMA modems get text mode
 * and their own service-centre, listing and indication commands, Nokia phones a bare AT+CMGL, and
 * GSM phones the PDU-mode forms. None, Send2, Escape and a delete with no index give an empty
 * string.
 */
#include "AtStep.h"

namespace {

QString quoted(const QString &text)
{
    // Wraps an argument in double quotes as AT string parameters need, so SM becomes "SM".
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString AtStep::name(Id step)
{
    switch (step) {
    case Id::None:
        return QString();
    case Id::EchoOff:
        return QStringLiteral("禁止回应");
    case Id::PduMode:
        return QStringLiteral("初PDU格式");
    case Id::ServiceCentre:
        return QStringLiteral("短信中心");
    case Id::Storage:
        return QStringLiteral("选择内存");
    case Id::ListAll:
        return QStringLiteral("初所有信息");
    case Id::DeleteStored:
        return QStringLiteral("初DEL已存短信");
    case Id::InitAck:
        return QStringLiteral("初执行CNMA");
    case Id::Indications:
        return QStringLiteral("初信息提示");
    case Id::ReadNew:
        return QStringLiteral("读取刚收到信息");
    case Id::DeleteNew:
        return QStringLiteral("DEL刚收到短信");
    case Id::AckNew:
        return QStringLiteral("执行CNMA");
    case Id::Send1:
        return QStringLiteral("发送Step1");
    case Id::Send2:
        return QStringLiteral("发送Step2");
    case Id::Escape:
        return QStringLiteral("取消输入");
    }
    return QString();
}

QString AtStep::command(Id step, const Context &context)
{
    const bool cdma = context.kind == DeviceKind::CdmaModem;
    const bool nokia = context.kind == DeviceKind::NokiaPhone;
    switch (step) {
    case Id::EchoOff:
        return cdma ? QStringLiteral("ATe0") : QStringLiteral("ATe");
    case Id::PduMode:
        return cdma ? QStringLiteral("AT+CMGF=1") : QStringLiteral("AT+CMGF=0");
    case Id::ServiceCentre:
        // For GSM the centre number goes in quoted as given, so 123 writes AT+CSCA="123" and an
        // empty number writes AT+CSCA="".
        return cdma ? QStringLiteral("AT+WSCL=6,4") : QStringLiteral("AT+CSCA=") + quoted(context.serviceCentre);
    case Id::Storage:
        return QStringLiteral("AT+CPMS=") + quoted(QStringLiteral("SM"));
    case Id::ListAll:
        if (cdma)
            return QStringLiteral("AT+CMGL=") + quoted(QStringLiteral("ALL"));
        // Nokia phones get AT+CMGL with no status; other GSM kinds ask for status 4, which in PDU
        // mode lists all messages.
        return nokia ? QStringLiteral("AT+CMGL") : QStringLiteral("AT+CMGL=4");
    case Id::InitAck:
    case Id::AckNew:
        return QStringLiteral("AT+CNMA");
    case Id::Indications:
        // CDMA and Nokia share one setting whatever statusReports says; only a GSM phone changes
        // with it.
        if (cdma || nokia)
            return QStringLiteral("AT+CNMI=2,1,0,1");
        // Reports asked for come straight in the line ("+CDS"); a module that stores them anyway
        // announces them with "+CDSI" and they are read like received messages.
        return context.statusReports ? QStringLiteral("AT+CNMI=1,1,0,1,1") : QStringLiteral("AT+CNMI=1,1,0,2,1");
    case Id::ReadNew:
        // readIndex is appended as it stands, so an empty index gives AT+CMGR= with no number.
        return QStringLiteral("AT+CMGR=") + context.readIndex;
    case Id::DeleteStored:
    case Id::DeleteNew:
        return context.deleteIndex.isEmpty() ? QString() : QStringLiteral("AT+CMGD=") + context.deleteIndex;
    case Id::Send1:
        // pduLength is appended unchecked; the caller supplies the octet count AT+CMGS expects.
        return QStringLiteral("AT+CMGS=") + context.pduLength;
    case Id::None:
    case Id::Send2:
    case Id::Escape:
        break;
    }
    return QString();
}
