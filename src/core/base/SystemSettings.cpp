/*
 * Reads and writes the settings keys through IniFile, always against the file path given at
 * construction. load() pulls every field from section SYSTEM_SET_INFO, while the write methods
 * change only the file, so a written value shows in the fields only after load() runs, which
 * save() does itself.
 */
#include "SystemSettings.h"

#include "IniFile.h"

SystemSettings::SystemSettings(QString iniFile)
    : m_iniFile(std::move(iniFile))
{
}

QStringList SystemSettings::keysInReadOrder()
{
    return { QStringLiteral("AUTO_Birthday_BLESS"), QStringLiteral("AUTO_Birthday_BLESS_INFO"),
        QStringLiteral("AUTO_Restore"), QStringLiteral("AUTO_Restore_INFO"), QStringLiteral("AUTO_SOFT"),
        QStringLiteral("AUTO_MINIMIZE_VIEW"), QStringLiteral("AUTO_PLAY_WAVE"), QStringLiteral("AUTO_DAYNIGHT"),
        QStringLiteral("AUTO_SEND_TO_FRIEND") };
}

void SystemSettings::load()
{
    // Each key read is matched to its field by name; a key the file lacks reads as "", which
    // toFlag turns into false and which leaves a text field empty.
    for (const QString &key : keysInReadOrder()) {
        const QString value = readText(key);
        if (key == QLatin1String("AUTO_Birthday_BLESS"))
            AUTO_Birthday_BLESS = IniFile::toFlag(value);
        else if (key == QLatin1String("AUTO_Birthday_BLESS_INFO"))
            AUTO_Birthday_BLESS_INFO = value;
        else if (key == QLatin1String("AUTO_Restore"))
            AUTO_Restore = IniFile::toFlag(value);
        else if (key == QLatin1String("AUTO_Restore_INFO"))
            AUTO_Restore_INFO = value;
        else if (key == QLatin1String("AUTO_SOFT"))
            AUTO_SOFT = IniFile::toFlag(value);
        else if (key == QLatin1String("AUTO_MINIMIZE_VIEW"))
            AUTO_MINIMIZE_VIEW = IniFile::toFlag(value);
        else if (key == QLatin1String("AUTO_PLAY_WAVE"))
            AUTO_PLAY_WAVE = IniFile::toFlag(value);
        else if (key == QLatin1String("AUTO_DAYNIGHT"))
            AUTO_DAYNIGHT = IniFile::toFlag(value);
        else if (key == QLatin1String("AUTO_SEND_TO_FRIEND"))
            AUTO_SEND_TO_FRIEND = IniFile::toFlag(value);
    }
    // AUTO_LONG_SMS and the opt-out keys are read after the nine, outside keysInReadOrder().
    AUTO_LONG_SMS = IniFile::toFlag(readText(LongSmsKey));
    loadOptOut();
}

void SystemSettings::loadOptOut()
{
    OptOutWords = UnsubscribeWords::fromLine(readText(OptOutWordsKey));
    const QString reply = readText(OptOutReplyKey).trimmed();
    // A reply or signature that is blank after trimming falls back to the default text rather than
    // going out empty.
    OptOutReply = reply.isEmpty() ? DefaultOptOutReply : reply;
    bool ok = false;
    const int cap = readText(ReplyCapKey).toInt(&ok);
    // A cap that is not a number or lies out of range falls back to the default: "12" gives 12,
    // while "0", "100" or "abc" give 3.
    ReplyCap = ok && cap >= 1 && cap <= MaxReplyCap ? cap : DefaultReplyCap;
    OptOutSign = IniFile::toFlag(readText(SignatureKey));
    const QString sign = readText(SignatureInfoKey).trimmed();
    OptOutSignInfo = sign.isEmpty() ? DefaultSignature : sign;
}

bool SystemSettings::save(const QList<IniFile::KeyValue> &values, QString *error)
{
    const bool saved = IniFile::WriteIniValues(Section, values, m_iniFile, error);
    // load() runs even after a failed write, so the fields show what the file really holds.
    load();
    return saved;
}

bool SystemSettings::writeFlag(const QString &key, bool value, QString *error) const
{
    return writeText(key, IniFile::fromFlag(value), error);
}

bool SystemSettings::writeText(const QString &key, const QString &value, QString *error) const
{
    return IniFile::WriteIniValue(Section, key, value, m_iniFile, error);
}

QString SystemSettings::readText(const QString &key) const
{
    return IniFile::ReadIniValue(Section, key, m_iniFile);
}

bool SystemSettings::generalFlag(const QString &key) const
{
    return IniFile::toFlag(IniFile::ReadIniValue(GeneralSection, key, m_iniFile));
}

bool SystemSettings::setGeneralFlag(const QString &key, bool value, QString *error) const
{
    return IniFile::WriteIniValue(GeneralSection, key, IniFile::fromFlag(value), m_iniFile, error);
}
