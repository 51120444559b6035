#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The master side of a pseudo-terminal. The slave side is what a program opens as its serial port;
// an optional symbolic link gives it a stable name (for example /tmp/ttyCOM3).
class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    bool open(const QString &linkPath, QString *error);
    QString slavePath() const { return m_slavePath; }
    void write(const QByteArray &bytes);
    // Hangs up: closes both sides, so the program on the other end sees its line go away.
    void close();

signals:
    void received(const QByteArray &bytes);

private:
    void readAvailable();

    int m_master = -1;
    int m_slaveKeepAlive = -1;
    QString m_slavePath;
    QString m_linkPath;
    QSocketNotifier *m_notifier = nullptr;
};
