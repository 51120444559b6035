#include "DeviceList.h"

#include "core/base/Gbk.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr int FieldCount = 10;

// How many type and network fields of the text are ones the program knows: the measure of which
// reading of a file that is valid in both encodings the user meant.
int knownFields(const QString &text)
{
    const QStringList types = DeviceEntry::deviceTypes();
    const QStringList networks = DeviceEntry::networks();
    int known = 0;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const QStringList f = l.split(QLatin1Char('|'));
        known += int(types.contains(f.value(1))) + int(networks.contains(f.value(4)));
    }
    return known;
}

// The file's text: GBK as the Windows program wrote it, or UTF-8 as a modern editor saves it.
QString decodeFile(QByteArray bytes, bool *utf8)
{
    *utf8 = false;
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        *utf8 = true;
        return QString::fromUtf8(bytes.constData() + bom.size(), bytes.size() - bom.size());
    }
    bool gbkValid = false;
    const QString gbk = Gbk::decode(bytes, &gbkValid);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString unicode = decoder(bytes);
    if (decoder.hasError() || unicode == gbk)
        return gbk;
    if (!gbkValid || knownFields(unicode) > knownFields(gbk)) {
        *utf8 = true;
        return unicode;
    }
    return gbk;
}

} // namespace

QString DeviceList::Problem::text() const
{
    const QString why = DeviceProblems::text(reason);
    return line > 0 ? QStringLiteral("第%1行：%2").arg(line).arg(why) : why;
}

QString DeviceList::describe(const QList<Problem> &problems)
{
    if (problems.isEmpty())
        return QString();
    QStringList texts;
    for (const Problem &p : problems)
        texts << p.text();
    return QStringLiteral("%1：%2").arg(FileName, texts.join(QStringLiteral("；")));
}

QString DeviceList::line(const DeviceEntry &e)
{
    // The file keeps the pause in its historical 0.2 s units, derived from the limit as always.
    const int storedPause = DeviceEntry::storedPauseFor(e.hourlyLimit());
    return QStringList { e.port, e.typeText, QString::number(int(e.typeCode)), e.speed, e.network, e.centre,
        e.speedText, QString::number(storedPause), e.resendText, e.reconnectText }
        .join(QLatin1Char('|'));
}

DeviceProblem DeviceList::lineProblem(const QString &text)
{
    static const QRegularExpression port(QStringLiteral("^COM[1-9][0-9]{0,2}$"));
    static const QRegularExpression speed(QStringLiteral("^[1-9][0-9]{2,6}$"));
    static const QRegularExpression count(QStringLiteral("^[0-9]{0,2}$"));
    const QStringList f = text.split(QLatin1Char('|'));
    if (f.size() != FieldCount || !port.match(f[0]).hasMatch() || !speed.match(f[3]).hasMatch()
        || !count.match(f[8]).hasMatch() || !count.match(f[9]).hasMatch())
        return DeviceProblem::MalformedLine;
    return DeviceProblem::None;
}

DeviceEntry DeviceList::parse(const QString &text, int number)
{
    const QStringList f = text.split(QLatin1Char('|'));
    DeviceEntry e;
    e.number = number;
    e.port = f.value(0);
    e.typeText = f.value(1);
    // A type code that is not one falls back to what the type text says.
    bool numeric = false;
    const int code = f.value(2).toInt(&numeric);
    e.typeCode = deviceKindFromCode(numeric ? code : -1).value_or(DeviceEntry::typeCodeFor(e.typeText));
    e.speed = f.value(3);
    e.network = f.value(4);
    e.centre = f.value(5);
    e.speedText = f.value(6);
    // The driver's pause comes from the limit; the stored one (field 7) counts 0.2 s units.
    e.pause = DeviceEntry::pauseFor(e.hourlyLimit());
    e.resendText = f.value(8);
    e.reconnectText = f.value(9);
    return e;
}

DeviceList::Contents DeviceList::read(const QString &file)
{
    Contents contents;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return contents;
    bool utf8 = false;
    QString text = decodeFile(f.readAll(), &utf8);
    if (utf8)
        contents.problems.append({ 0, DeviceProblem::Utf8File });
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Blank lines at the end are how the file ends (an empty list is one), not a problem.
    qsizetype end = lines.size();
    while (end > 0 && lines[end - 1].trimmed().isEmpty())
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const QString l = lines[i].trimmed();
        const int lineNumber = int(i + 1);
        if (l.isEmpty()) {
            contents.problems.append({ lineNumber, DeviceProblem::BlankLine });
            continue;
        }
        if (const DeviceProblem p = lineProblem(l); p != DeviceProblem::None) {
            contents.problems.append({ lineNumber, p });
            contents.unreadLines.append(lines[i]);
            continue;
        }
        DeviceEntry e = parse(l, nextNumber(contents.entries));
        if (const DeviceProblem p = e.settingProblem(); p != DeviceProblem::None) {
            contents.problems.append({ lineNumber, p });
            e.state = DeviceProblems::text(p);
        }
        contents.entries.append(e);
    }
    return contents;
}

bool DeviceList::write(
    const QString &file, const QList<DeviceEntry> &entries, QString *error, const QStringList &unreadLines)
{
    QString text;
    for (const DeviceEntry &e : entries)
        text += line(e) + QLatin1String("\r\n");
    for (const QString &l : unreadLines)
        text += l + QLatin1String("\r\n");
    if (text.isEmpty())
        text = QStringLiteral("\r\n");
    bool ok = true;
    const QByteArray bytes = Gbk::encode(text, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("设备列表中含有无法以GBK保存的字符");
        return false;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

int DeviceList::nextNumber(const QList<DeviceEntry> &entries)
{
    return entries.isEmpty() ? 1 : entries.last().number + 1;
}
