#pragma once

#include "core/store/Reconnector.h"
#include "core/store/StoreFailure.h"

#include <QSqlDatabase>

// When the dispatcher tries the database again while it refuses writes. A locked file or a full
// disk is tried after 1, 2, 4, 8, then every 16 seconds (each try of a locked file waits the busy
// time-out); a lost connection is opened anew by the Reconnector, on its own back-off, and the
// first try follows as soon as it is open. While the program ends, tries come every 2 seconds.
class DispatchOutage final
{
    Q_DISABLE_COPY_MOVE(DispatchOutage)
public:
    explicit DispatchOutage(QSqlDatabase db);

    bool isDown() const { return m_down; }
    bool connectionLost() const { return m_reconnector.isLost(); }
    Reconnector &reconnector() { return m_reconnector; }

    // A write was refused for `kind`: the next try is planned. True when the outage begins now.
    bool enter(StoreFailure::Kind kind, bool closing);
    // Whether to try writing now; while the connection is lost this drives its reopening instead.
    bool retryDue();
    // The outage is over.
    void leave() { m_down = false; }
    // A write changed rows: the database takes writes, the back-off starts from the beginning.
    void writesWork() { m_step = 0; }
    // The program ends: the next try comes soon.
    void closing();
    // The connection was opened anew: the next try is now.
    void retryNow() { m_retryAtMs = 0; }

private:
    Reconnector m_reconnector;
    bool m_down = false;
    int m_step = 0;
    qint64 m_retryAtMs = 0;
};
