/*
 * Reads and edits INI-style settings files kept in GBK, line by line. readLines decodes and splits
 * a file and parseLine classifies each line. ReadIniValue returns the first matching key, while
 * WriteIniValues checks every key and value first, edits the lines in memory with setKey, then
 * replaces the whole file. Section and key names match case-insensitively; comments and unknown
 * lines are kept as they were.
 */
#include "IniFile.h"

#include "Gbk.h"

#include <QFile>
#include <QSaveFile>

namespace {

// A parsed line: section header, key line, or anything else (comments, blanks) kept verbatim.
struct IniLine
{
    enum Kind { Other, Section, Key } kind = Other;
    QString name; // section or key name, trimmed
    QString value; // key value, trimmed
};

// Works on the trimmed line. "[]" is a section with an empty name, and a '[' with no ']' after it
// is Other. A key needs a non-empty name before the first '=', so "=x" is Other while "a=b=c" is
// key a with value "b=c".
IniLine parseLine(const QString &raw)
{
    IniLine line;
    const QString text = raw.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = IniLine::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    if (text.startsWith(QLatin1Char(';')))
        return line;
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq > 0) {
        line.kind = IniLine::Key;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
    }
    return line;
}

// An unopenable file gives no lines, like an empty one. CR LF and a lone CR both end a line, and
// the empty piece after a final line break is dropped, so writing back adds no blank line.
QStringList readLines(const QString &file, bool *exists = nullptr)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (exists)
            *exists = false;
        return {};
    }
    if (exists)
        *exists = true;
    QString text = Gbk::decode(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Cuts GBK bytes to at most `max` bytes without splitting a two-byte character.
QByteArray cutGbk(const QByteArray &bytes, int max)
{
    if (bytes.size() <= max)
        return bytes;
    int i = 0;
    while (i < max) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Bytes 0x81 to 0xFE lead a two-byte character. With max 3 and the bytes "a" followed by
        // two two-byte characters, i goes 1, then 3, then 5 would pass 3, so three bytes are kept.
        const int width = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        if (i + width > max)
            break;
        i += width;
    }
    return bytes.left(i);
}

bool gbkEncodable(const QString &text)
{
    bool encodable = true;
    Gbk::encode(text, &encodable);
    return encodable;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The written header must parse back to the same name: "a]b" reads back as section "a", so it is
// refused.
bool readsBackAsSection(const QString &section)
{
    if (hasLineBreak(section))
        return false;
    const IniLine line = parseLine(QLatin1Char('[') + section + QLatin1Char(']'));
    return line.kind == IniLine::Section && line.name == section.trimmed();
}

// A key that holds '=' or starts with ';' or '[' would read back as something else; "a=b" with
// value c parses as key a, so it is refused.
bool readsBackAsKey(const QString &key, const QString &value)
{
    if (hasLineBreak(key))
        return false;
    const IniLine line = parseLine(key + QLatin1Char('=') + value);
    return line.kind == IniLine::Key && line.name == key.trimmed() && line.value == value.trimmed();
}

// Replaces the key's value in its section, or adds the key after the section's last non-blank
// line, or adds the section at the end.
void setKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    int sectionStart = -1;
    int insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const IniLine line = parseLine(lines[i]);
        if (line.kind == IniLine::Section) {
            if (sectionStart >= 0)
                break; // the next section begins: the key was not in ours
            if (line.name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
        } else if (sectionStart >= 0) {
            if (line.kind == IniLine::Key && line.name.compare(key, Qt::CaseInsensitive) == 0) {
                // The line is rebuilt from the trimmed stored name, so its indentation and any
                // spaces around '=' are lost.
                lines[i] = line.name + QLatin1Char('=') + value;
                return;
            }
            // Tracking the last non-blank line puts a new key before the blank lines that separate
            // this section from the next.
            if (!lines[i].trimmed().isEmpty())
                insertAt = i + 1;
        }
    }
    const QString keyLine = key + QLatin1Char('=') + value;
    if (sectionStart >= 0) {
        lines.insert(insertAt, keyLine);
        return;
    }
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
        lines.append(QString());
    lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines.append(keyLine);
}

} // namespace

QString IniFile::ReadIniValue(const QString &section, const QString &key, const QString &file)
{
    bool inSection = false;
    for (const QString &raw : readLines(file)) {
        const IniLine line = parseLine(raw);
        if (line.kind == IniLine::Section) {
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection && line.kind == IniLine::Key && line.name.compare(key, Qt::CaseInsensitive) == 0) {
            // Only the first matching key counts, and its value is cut to MaxValueBytes GBK bytes.
            // A missing file, section or key all give an empty string.
            return Gbk::decode(cutGbk(Gbk::encode(line.value), MaxValueBytes));
        }
    }
    return QString();
}

bool IniFile::WriteIniValue(
    const QString &section, const QString &key, const QString &value, const QString &file, QString *error)
{
    return WriteIniValues(section, { { key, value } }, file, error);
}

bool IniFile::WriteIniValues(const QString &section, const QList<KeyValue> &values, const QString &file, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Every check runs before the file is read, so one bad key or value leaves the file untouched.
    if (!readsBackAsSection(section))
        return refuse(QStringLiteral("节名“%1”无法写入设置文件").arg(section));
    for (const auto &[key, value] : values) {
        if (hasLineBreak(value))
            return refuse(QStringLiteral("键 %1 的值含有换行符，不能写入设置文件").arg(key));
        if (!readsBackAsKey(key, value))
            return refuse(QStringLiteral("键名“%1”无法写入设置文件").arg(key));
        if (!gbkEncodable(section + key + value))
            return refuse(QStringLiteral("值中含有无法以GBK保存的字符"));
    }

    QStringList lines = readLines(file);
    for (const auto &[key, value] : values)
        setKey(lines, section, key, value);

    // QSaveFile replaces the old file only on commit, so a failed write keeps the previous
    // settings.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return refuse(out.errorString());
    out.write(Gbk::encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    if (!out.commit())
        return refuse(out.errorString());
    return true;
}

// "True" or "False" in any case, else any number other than zero: "1" and "0.5" are true; "0", ""
// and "yes" are false.
bool IniFile::toFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double n = t.toDouble(&isNumber);
    return isNumber && n != 0.0;
}
