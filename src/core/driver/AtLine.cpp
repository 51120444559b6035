#include "AtLine.h"

#include <QString>

#include <array>

namespace {

using Kind = AtLine::Kind;

struct Prefix
{
    QLatin1String text;
    Kind kind;
    bool carriesRecord = false;
};

// Status lines modems put between answers. Matched in order, so a longer prefix comes before a
// shorter one it begins with ("+CMTI" before "+CMT:", "+CDSI" before "+CDS").
constexpr std::array UnsolicitedPrefixes {
    Prefix { QLatin1String("+CMTI:"), Kind::NewMessage },
    Prefix { QLatin1String("+CDSI:"), Kind::NewStatusReport },
    Prefix { QLatin1String("+CDS:"), Kind::StatusReport, true },
    Prefix { QLatin1String("+CDS "), Kind::StatusReport },
    Prefix { QLatin1String("+CMT:"), Kind::Unsolicited, true },
    Prefix { QLatin1String("+CBM:"), Kind::Unsolicited, true },
    Prefix { QLatin1String("+CSQ:"), Kind::Signal },
    Prefix { QLatin1String("+CPIN: SIM PIN"), Kind::SimPinNeeded },
    Prefix { QLatin1String("+CPIN:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CREG:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CGREG:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CEREG:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CLIP:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CUSD:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CRING:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CIEV:"), Kind::Unsolicited },
    Prefix { QLatin1String("+CGEV:"), Kind::Unsolicited },
    Prefix { QLatin1String("+PACSP"), Kind::Unsolicited },
    Prefix { QLatin1String("RING"), Kind::Unsolicited },
    Prefix { QLatin1String("NO CARRIER"), Kind::Unsolicited },
    Prefix { QLatin1String("RDY"), Kind::Unsolicited },
    Prefix { QLatin1String("Call Ready"), Kind::Unsolicited },
    Prefix { QLatin1String("SMS Ready"), Kind::Unsolicited },
};

int number(QStringView text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// 0-31 as the modem gives it; 99 (and anything out of range) means the modem does not know.
int signalValue(QStringView text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const int n = number(comma < 0 ? text : text.left(comma));
    return n >= 0 && n <= 31 ? n : -1;
}

} // namespace

AtLine AtLine::classify(QStringView line)
{
    AtLine out;
    const QStringView text = line.trimmed();
    if (text == QLatin1String("OK")) {
        out.kind = Kind::Ok;
        return out;
    }
    if (text == QLatin1String("ERROR")) {
        out.kind = Kind::Error;
        return out;
    }
    if (text.startsWith(QLatin1Char('+'))) {
        // The answers to the message commands (+CMGS, +CMGL, +CMGR): the common case, decided first.
        if (text.startsWith(QLatin1String("+CMG")))
            return out;
        if (text.startsWith(QLatin1String("+CMS ERROR:"))) {
            out.kind = Kind::CmsError;
            out.code = number(text.mid(11));
            return out;
        }
        if (text.startsWith(QLatin1String("+CME ERROR:"))) {
            out.kind = Kind::CmeError;
            out.code = number(text.mid(11));
            return out;
        }
    } else if (text.startsWith(QLatin1Char('^'))) {
        // Vendor status lines: the driver sends no "^" command, so none of them is an answer.
        if (text.startsWith(QLatin1String("^RSSI:"))) {
            out.kind = Kind::Signal;
            out.code = signalValue(text.mid(6));
        } else {
            out.kind = Kind::Unsolicited;
        }
        return out;
    } else if (text.startsWith(QLatin1Char('>'))) {
        out.kind = Kind::Prompt;
        return out;
    } else if (text.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)) {
        out.kind = Kind::Echo;
        return out;
    }
    for (const Prefix &p : UnsolicitedPrefixes) {
        if (text.startsWith(p.text)) {
            out.kind = p.kind;
            out.carriesRecord = p.carriesRecord;
            if (p.kind == Kind::Signal)
                out.code = signalValue(text.mid(p.text.size()));
            return out;
        }
    }
    return out;
}

AtLine::SimProblem AtLine::simProblem() const
{
    // The SIM's own error numbers: 310 (+CMS) and 10 (+CME) for no card, 311 and 11 for a PIN.
    if (kind == Kind::SimPinNeeded || (kind == Kind::CmsError && code == 311) || (kind == Kind::CmeError && code == 11))
        return SimProblem::PinNeeded;
    if ((kind == Kind::CmsError && code == 310) || (kind == Kind::CmeError && code == 10))
        return SimProblem::Missing;
    return SimProblem::None;
}
