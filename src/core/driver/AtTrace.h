#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A log of everything one driver writes to and reads from its serial line, with a millisecond time
// stamp and the direction: what a support engineer asks for first when a modem misbehaves.
class AtTrace final
{
    Q_DISABLE_COPY_MOVE(AtTrace)
public:
    AtTrace() = default;

    // Starts writing to the file (appending); an empty name stops the trace.
    bool setFile(const QString &fileName);
    bool isOn() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }

    void sent(const QByteArray &bytes) { write('>', bytes); }
    void received(const QByteArray &bytes) { write('<', bytes); }
    void note(const QString &text);

    // Control characters written as \r, \n, ^Z or \xNN, so every line of the trace stays one line.
    static QString printable(const QByteArray &bytes);

private:
    void write(char direction, const QByteArray &bytes);

    QFile m_file;
};
