/*
 * Creates a pseudo-terminal pair, passes the bytes read from its master side to the received
 * signal, and writes bytes back to that side. open() allocates the master, holds the slave open in
 * raw mode, can point a link at the slave, and arms a read notifier. close() undoes each of these
 * steps and can run more than once, because it resets each descriptor to -1.
 */
#include "PseudoTerminal.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject *parent)
    : QObject(parent)
{
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open(const QString &linkPath, QString *error)
{
    // The master is non-blocking, so readAvailable() can drain it until read fails, instead of
    // stalling the event loop.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    // Holding the slave open keeps the master readable between the host's connections, and raw
    // mode makes the line behave like a serial cable before the host sets it up itself.
    m_slaveKeepAlive = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slaveKeepAlive >= 0) {
        termios tio {};
        tcgetattr(m_slaveKeepAlive, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_slaveKeepAlive, TCSANOW, &tio);
    }
    if (!linkPath.isEmpty()) {
        // QFile::link fails when the name already exists, so any old link or file of that name is
        // removed first.
        QFile::remove(linkPath);
        if (!QFile::link(m_slavePath, linkPath)) {
            *error = QStringLiteral("cannot create link %1").arg(linkPath);
            return false;
        }
        m_linkPath = linkPath;
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::readAvailable);
    return true;
}

void PseudoTerminal::readAvailable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            emit received(QByteArray(buffer, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EIO && m_notifier) {
            // Nobody has the slave open any more; wait until someone does.
            m_notifier->setEnabled(false);
            m_notifier->setEnabled(true);
        }
        return;
    }
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // While the master is full, this retries every 1 ms rather than dropping bytes, which blocks
    // the caller meanwhile. Any other error abandons the rest of the bytes.
    while (left > 0) {
        const ssize_t n = ::write(m_master, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                usleep(1000);
                continue;
            }
            return;
        }
        p += n;
        left -= n;
    }
}

void PseudoTerminal::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slaveKeepAlive >= 0)
        ::close(m_slaveKeepAlive);
    // With both descriptors at -1, a second close(), such as the destructor's after a hang-up,
    // touches no descriptor.
    m_master = m_slaveKeepAlive = -1;
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    m_linkPath.clear();
}
