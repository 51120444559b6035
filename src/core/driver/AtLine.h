#pragma once

#include <QStringView>

// What one line from a modem is. A modem mixes status lines of its own (signal, network, boot,
// calls) into the answers to commands; a line is taken as an answer only when it is not one of them,
// and a command ends only on its final result.
class AtLine final
{
public:
    enum class Kind : quint8 {
        Data, // a line of an answer: "+CMGS: 12", a listing header, a record
        Echo, // the modem repeating a command back (echo that could not be switched off)
        Ok, // final results...
        Error,
        CmsError, // "+CMS ERROR: n" (code holds n)
        CmeError, // "+CME ERROR: n" (code holds n)
        Prompt, // "> ": the modem waits for the message text
        NewMessage, // "+CMTI": a message stored at an index
        NewStatusReport, // "+CDSI": a status report stored at an index
        StatusReport, // "+CDS": a status report given directly
        Signal, // "^RSSI" or "+CSQ" (code holds the strength, 0-31, or -1 when unknown)
        SimPinNeeded, // "+CPIN: SIM PIN"
        Unsolicited, // any other status line of the modem's own
    };

    // What the SIM card's state stops: nothing, a missing card, or a card that waits for its PIN.
    enum class SimProblem : quint8 { None, Missing, PinNeeded };

    static AtLine classify(QStringView line);

    Kind kind = Kind::Data;
    int code = -1;

    bool isFinal() const
    {
        return kind == Kind::Ok || kind == Kind::Error || kind == Kind::CmsError || kind == Kind::CmeError;
    }
    bool isFailure() const { return kind == Kind::Error || kind == Kind::CmsError || kind == Kind::CmeError; }
    // Never an answer to a command: the session acts on it or traces it, whatever step it is in.
    bool isUnsolicited() const { return kind >= Kind::NewMessage; }
    // A direct delivery ("+CMT:", "+CDS:", "+CBM:") whose record follows on the next line in PDU mode.
    bool carriesRecord = false;
    SimProblem simProblem() const;
};
