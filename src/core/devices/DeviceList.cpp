#include "DeviceList.h"

#include "core/base/Gbk.h"

#include <QFile>
#include <QSaveFile>

QString DeviceList::line(const DeviceEntry &e)
{
    // The file keeps the pause in its historical 0.2 s units, derived from the limit as always.
    const int storedPause = DeviceEntry::storedPauseFor(e.hourlyLimit());
    return QStringList { e.port, e.typeText, QString::number(int(e.typeCode)), e.speed, e.network, e.centre,
        e.speedText, QString::number(storedPause), e.resendText, e.reconnectText }
        .join(QLatin1Char('|'));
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

QList<DeviceEntry> DeviceList::read(const QString &file)
{
    QList<DeviceEntry> entries;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    QString text = Gbk::decode(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        if (l.isEmpty())
            break;
        entries.append(parse(l, nextNumber(entries)));
    }
    return entries;
}

bool DeviceList::write(const QString &file, const QList<DeviceEntry> &entries, QString *error)
{
    QString text;
    for (const DeviceEntry &e : entries)
        text += line(e) + QLatin1String("\r\n");
    if (entries.isEmpty())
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
