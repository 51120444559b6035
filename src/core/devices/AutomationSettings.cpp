/*
 * Reads and saves the automatic reply and birthday greeting settings held by SystemSettings.
 * current() and currentOptOut() read the values already loaded. The private save() flattens the
 * text, clamps the numbers and writes all keys in one m_settings->save() call, then records the
 * choice in ScheduleStore. The opt-out save() first validates the words, then passes its keys
 * along with the reply's, so both go into the same single write.
 */
#include "AutomationSettings.h"

#include "Scheduler.h"
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/base/UnsubscribeWords.h"
#include "core/store/ScheduleStore.h"

#include <QRegularExpression>

namespace {

const QString AutoRestoreKey = QStringLiteral("AUTO_Restore");
const QString AutoRestoreInfoKey = QStringLiteral("AUTO_Restore_INFO");
const QString BirthdayKey = QStringLiteral("AUTO_Birthday_BLESS");
const QString BirthdayInfoKey = QStringLiteral("AUTO_Birthday_BLESS_INFO");

} // namespace

AutomationSettings::AutomationSettings(SystemSettings *settings, QSqlDatabase db)
    : m_settings(settings)
    , m_db(std::move(db))
{
}

AutomationSettings::Choice AutomationSettings::current(Kind kind) const
{
    Choice c;
    if (kind == Kind::AutoReply) {
        c.on = m_settings->AUTO_Restore;
        c.text = m_settings->AUTO_Restore_INFO;
    } else {
        c.on = m_settings->AUTO_Birthday_BLESS;
        c.text = m_settings->AUTO_Birthday_BLESS_INFO;
        // The advance is read as text and clamped to 0..MaxAdvanceDays; a non-numeric value gives
        // 0.
        c.advanceDays = qBound(0, m_settings->readText(Scheduler::AdvanceKey).toInt(), Scheduler::MaxAdvanceDays);
    }
    return c;
}

AutomationSettings::OptOutChoice AutomationSettings::currentOptOut() const
{
    return { UnsubscribeWords::toLine(m_settings->OptOutWords), m_settings->OptOutReply, m_settings->ReplyCap,
        m_settings->OptOutSign, m_settings->OptOutSignInfo };
}

bool AutomationSettings::save(const Choice &reply, const OptOutChoice &optOut, qint64 operatorId, QString *error)
{
    // The words are checked before anything is written, and the problem text becomes the error.
    if (const QString problem = UnsubscribeWords::problem(optOut.words); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // The words are parsed and joined again to give their stored form. The cap is clamped to
    // 1..MaxReplyCap, so 0 is saved as 1.
    const QList<IniFile::KeyValue> more = { { SystemSettings::OptOutWordsKey,
                                                UnsubscribeWords::toLine(UnsubscribeWords::fromLine(optOut.words)) },
        { SystemSettings::OptOutReplyKey, oneLine(optOut.confirmation) },
        { SystemSettings::ReplyCapKey, QString::number(qBound(1, optOut.hourlyCap, SystemSettings::MaxReplyCap)) },
        { SystemSettings::SignatureKey, IniFile::fromFlag(optOut.sign) },
        { SystemSettings::SignatureInfoKey, oneLine(optOut.signText) } };
    return save(Kind::AutoReply, reply, more, operatorId, error);
}

bool AutomationSettings::save(Kind kind, const Choice &choice, qint64 operatorId, QString *error)
{
    return save(kind, choice, {}, operatorId, error);
}

bool AutomationSettings::save(
    Kind kind, const Choice &choice, const QList<IniFile::KeyValue> &more, qint64 operatorId, QString *error)
{
    // The same flattened text is both written and recorded.
    const QString text = oneLine(choice.text);
    QList<IniFile::KeyValue> values;
    if (kind == Kind::AutoReply) {
        values = { { AutoRestoreKey, IniFile::fromFlag(choice.on) }, { AutoRestoreInfoKey, text } };
    } else {
        values = { { Scheduler::AdvanceKey, QString::number(qBound(0, choice.advanceDays, Scheduler::MaxAdvanceDays)) },
            { BirthdayKey, IniFile::fromFlag(choice.on) }, { BirthdayInfoKey, text } };
    }
    // The extra keys go after the kind's own, so one save call writes them together.
    values += more;
    // When the write fails, nothing is recorded; the error comes from the settings.
    if (!m_settings->save(values, error))
        return false;
    // Kept for the record only: a failure here changes nothing the program does.
    ScheduleStore store(m_db);
    if (kind == Kind::AutoReply)
        store.recordAutoReplyChoice(operatorId, choice.on, text);
    else
        store.recordBirthdayChoice(operatorId, choice.on, text);
    return true;
}

QString AutomationSettings::oneLine(const QString &text)
{
    // \r\n is matched first, so a Windows break becomes one space rather than two.
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    QString line = text;
    line.replace(lineBreaks, QStringLiteral(" "));
    // The cut comes after the replacement, so "a\r\nb" becomes "a b" before counting against
    // MaxTextLength.
    return line.left(MaxTextLength);
}
