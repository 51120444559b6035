#pragma once

#include "core/base/IniFile.h"

#include <QSqlDatabase>
#include <QString>

class SystemSettings;

// The automatic reply and the birthday greetings as their settings dialogs show and save them:
// the switch, the text and (greetings only) how many days ahead they go out.
class AutomationSettings final
{
public:
    enum class Kind { AutoReply, BirthdayGreeting };

    static constexpr int MaxTextLength = 70;

    struct Choice
    {
        bool on = false;
        QString text;
        int advanceDays = 0;
    };

    // What the automatic reply dialog also sets: the words that ask for no more messages, the
    // confirmation sent instead of the automatic reply, the hourly limit of automatic replies per
    // number, and the signature on the operators' messages.
    struct OptOutChoice
    {
        QString words; // comma separated
        QString confirmation;
        int hourlyCap = 0;
        bool sign = false;
        QString signText;
    };

    AutomationSettings(SystemSettings *settings, QSqlDatabase db);

    Choice current(Kind kind) const;
    // Writes the keys of `kind` into SYSTEM_SET.ini together (all or none) and reads them back;
    // then records the choice under the operator. False with the reason when the file refused.
    bool save(Kind kind, const Choice &choice, qint64 operatorId, QString *error = nullptr);

    OptOutChoice currentOptOut() const;
    // The automatic reply together with the opt-out keys, in one write of the file. Nothing is
    // written when a word is refused (UnsubscribeWords::problem() is the error then).
    bool save(const Choice &reply, const OptOutChoice &optOut, qint64 operatorId, QString *error = nullptr);

    // A text typed over several lines is kept on one (an INI value is one line), at most
    // MaxTextLength characters.
    static QString oneLine(const QString &text);

private:
    bool save(Kind kind, const Choice &choice, const QList<IniFile::KeyValue> &more, qint64 operatorId, QString *error);

    SystemSettings *m_settings;
    QSqlDatabase m_db;
};
