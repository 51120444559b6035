#pragma once

#include "IniFile.h"
#include "UnsubscribeWords.h"

#include <QString>
#include <QStringList>

// The switches and texts of section SYSTEM_SET_INFO of SYSTEM_SET.ini, plus the keys of section
// "general conventions" that the device window keeps there. Read at start-up and re-read by the
// dialogs that write them.
class SystemSettings final
{
public:
    static inline const QString FileName = QStringLiteral("SYSTEM_SET.ini");
    static inline const QString Section = QStringLiteral("SYSTEM_SET_INFO");
    static inline const QString GeneralSection = QStringLiteral("general conventions");

    explicit SystemSettings(QString iniFile = QString());

    bool AUTO_Birthday_BLESS = false;
    QString AUTO_Birthday_BLESS_INFO;
    bool AUTO_Restore = false;
    QString AUTO_Restore_INFO;
    bool AUTO_SOFT = false;
    bool AUTO_MINIMIZE_VIEW = false;
    bool AUTO_PLAY_WAVE = false;
    bool AUTO_DAYNIGHT = false;
    bool AUTO_SEND_TO_FRIEND = false;
    // A text longer than one message goes as one concatenated message; off: independent pieces.
    bool AUTO_LONG_SMS = false;
    static inline const QString LongSmsKey = QStringLiteral("AUTO_LONG_SMS");

    // The do-not-send list and the limits of automatic replies, read with the keys above.
    static inline const QString OptOutWordsKey = QStringLiteral("OPTOUT_WORDS");
    static inline const QString OptOutReplyKey = QStringLiteral("OPTOUT_REPLY_INFO");
    static inline const QString ReplyCapKey = QStringLiteral("AUTO_Restore_HOUR_LIMIT");
    static inline const QString SignatureKey = QStringLiteral("OPTOUT_SIGN");
    static inline const QString SignatureInfoKey = QStringLiteral("OPTOUT_SIGN_INFO");
    static inline const QString DefaultOptOutReply = QStringLiteral("您已成功退订。");
    static inline const QString DefaultSignature = QStringLiteral("回T退订");
    static constexpr int DefaultReplyCap = 3;
    static constexpr int MaxReplyCap = 99;
    QStringList OptOutWords = UnsubscribeWords::defaults(); // never empty
    QString OptOutReply = DefaultOptOutReply;
    int ReplyCap = DefaultReplyCap; // automatic replies to one number within an hour
    bool OptOutSign = false;
    QString OptOutSignInfo = DefaultSignature;

    // The nine keys in the order start-up reads them.
    static QStringList keysInReadOrder();

    QString iniFile() const { return m_iniFile; }
    void load();

    // Writes keys of SYSTEM_SET_INFO in one replacement of the file (all of them or none) and then
    // reads the settings back whatever happened, so that the fields never disagree with the file.
    bool save(const QList<IniFile::KeyValue> &values, QString *error = nullptr);

    // Writes one key of SYSTEM_SET_INFO; the field itself changes only through load(), as the
    // dialogs write their keys and then read them back.
    bool writeFlag(const QString &key, bool value, QString *error = nullptr) const;
    bool writeText(const QString &key, const QString &value, QString *error = nullptr) const;
    QString readText(const QString &key) const;

    // Keys of "general conventions" (AutoJoint, JointTop).
    bool generalFlag(const QString &key) const;
    bool setGeneralFlag(const QString &key, bool value, QString *error = nullptr) const;

private:
    void loadOptOut();

    QString m_iniFile;
};
