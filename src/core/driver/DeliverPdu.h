#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

// Builds an SMS-DELIVER PDU as a device lists it after "+CMGR"/"+CMGL": what the modem simulator
// delivers and what the decoder is tested against.
class DeliverPdu final
{
public:
    enum class Coding { Gsm7, Ucs2 };

    struct Fields
    {
        QString smsc; // centre number in international form without "+", or empty for none
        QString sender; // digits (type 91 when they begin "86", else 81), or text for an alphanumeric sender
        QDate date;
        QTime time;
        int zoneQuarters = 32; // offset from UTC in quarter hours (+8 h)
        QString text;
        Coding coding = Coding::Ucs2;
        QByteArray udh; // user data header with its length octet; empty for none
    };

    static QString build(const Fields &fields);

private:
    DeliverPdu() = delete;
};
