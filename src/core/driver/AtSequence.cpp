/*
 * Decides what the AT session does next, given a step and what was learned from that step's final
 * answer. Three helpers build the usual outcomes. go moves to a named step with its status text,
 * tries and seconds. retry repeats the current step with a status text. idle marks the device
 * connected with no step. afterFinal walks the bring-up chain from EchoOff to Indications (with
 * InitAck only for CDMA) and the receive chain ReadNew, DeleteNew, AckNew; the sending steps and
 * Escape get an empty Next whose action is Nothing.
 */
#include "AtSequence.h"

namespace {

using Id = AtStep::Id;
using Next = AtSequence::Next;

Next go(Id step, const QString &text, int retries, int seconds)
{
    // The lamp stays Working while a step is under way; only idle and the Connected and SkipRecord
    // outcomes light it Connected.
    return { Next::Action::Step, step, LinkState::Working, text, retries, seconds };
}

Next retry(const QString &text)
{
    return { Next::Action::Retry, Id::None, LinkState::Working, text, 0, 0 };
}

// The device is ready for the next piece of work.
Next idle()
{
    // A Step with Id::None writes no command, since AtStep::command returns an empty text for
    // None; retries and seconds are both 1.
    return { Next::Action::Step, Id::None, LinkState::Connected, QString(), 1, 1 };
}

} // namespace

AtSequence::Next AtSequence::afterFinal(AtStep::Id step, const Answer &a)
{
    // Only a CDMA modem takes the extra acknowledgement steps InitAck and AckNew.
    const bool cdma = a.kind == DeviceKind::CdmaModem;
    switch (step) {
    case Id::EchoOff:
        // Echo that cannot be switched off is no reason to give up.
        return a.ok || !a.retriesLeft ? go(Id::PduMode, ConnectText2, 3, 2) : retry(ConnectText1);
    case Id::PduMode:
        return a.ok ? go(Id::ServiceCentre, ParamsText, 3, 2) : retry(ConnectText2);
    case Id::ServiceCentre:
        return a.ok ? go(Id::Storage, StorageText, 3, 2) : retry(ParamsText);
    case Id::Storage:
        // After a hung send the stored messages were listed already; those announced since are
        // still in the read list.
        return a.reinitialising ? go(Id::Indications, IndicationsText, 3, 2) : go(Id::ListAll, ListText, 3, 20);
    case Id::ListAll:
        // A refused listing moves on just like a good one; only a plain failure lists again.
        if (!a.ok && !a.refused)
            return retry(ListText);
        return a.hasToDelete ? go(Id::DeleteStored, DeleteStoredText, 3, 3)
                             : go(Id::Indications, IndicationsText, 3, 2);
    case Id::DeleteStored:
        if (!a.ok)
            return retry(ListText);
        if (a.hasToDelete)
            return go(Id::DeleteStored, DeleteStoredText, 3, 3);
        return cdma ? go(Id::InitAck, InitAckText, 3, 2) : go(Id::Indications, IndicationsText, 3, 2);
    case Id::InitAck:
        return go(Id::Indications, IndicationsText, 3, 2);
    case Id::Indications:
        if (a.ok || !a.retriesLeft)
            return { Next::Action::Connected, Id::None, LinkState::Connected, QString(), 0, 0 };
        return retry(IndicationsText);
    case Id::ReadNew:
        if (a.ok)
            return idle();
        if (a.refused || !a.retriesLeft)
            return { Next::Action::SkipRecord, Id::None, LinkState::Connected, QString(), 0, 0 };
        return retry(ReadRetryText);
    case Id::DeleteNew:
        if (!a.ok)
            return retry(ListText);
        // DeleteNew runs again, with an empty status text, for as long as records remain to
        // delete.
        if (a.hasToDelete)
            return go(Id::DeleteNew, QString(), 3, 3);
        return cdma ? go(Id::AckNew, QString(), 3, 3) : idle();
    case Id::AckNew:
        return idle();
    case Id::None:
    case Id::Send1:
    case Id::Send2:
    case Id::Escape:
        break;
    }
    return {};
}
