#pragma once

#include <QList>
#include <QString>
#include <utility>

// One key at a time from INI files in GBK, as the Windows program read and wrote them: section and
// key names compare without regard to case, values are trimmed, anything missing reads as "".
class IniFile final
{
public:
    // At most 254 bytes of value come back (the old program read into a 255-byte buffer); the cut
    // never leaves half of a two-byte GBK character.
    static constexpr int MaxValueBytes = 254;

    static QString ReadIniValue(const QString &section, const QString &key, const QString &file);

    using KeyValue = std::pair<QString, QString>;

    // Creates the file, section or key as needed and replaces an existing value; every other line
    // of the file stays as it was. Returns false (with a reason), and leaves the file as it was,
    // when the file cannot be written, a value holds a character that GBK cannot store, or a name
    // or value would not read back as itself: a line break would end the value early and turn the
    // rest into a line of its own, "=" in a key would move text into the value.
    static bool WriteIniValue(const QString &section, const QString &key, const QString &value, const QString &file,
        QString *error = nullptr);
    // Several keys of one section in one replacement of the file: all of them or none.
    static bool WriteIniValues(
        const QString &section, const QList<KeyValue> &values, const QString &file, QString *error = nullptr);

    // "True"/"False" in any case; a number counts as false when it is 0 and true otherwise;
    // anything else (including a missing key) is false.
    static bool toFlag(const QString &text);
    static QString fromFlag(bool flag) { return flag ? QStringLiteral("True") : QStringLiteral("False"); }

private:
    IniFile() = delete;
};
