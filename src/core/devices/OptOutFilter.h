#pragma once

#include "core/store/OptOutStore.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

// The do-not-send list held in memory for the dispatcher, which looks up every number it hands out.
// It is read again when this program changed the list (noticed at the next lookup) and when the
// table's count or highest ID moved (another program changed it; looked at once a second).
class OptOutFilter final
{
    Q_DISABLE_COPY_MOVE(OptOutFilter)
public:
    explicit OptOutFilter(QSqlDatabase db);

    bool listed(const QString &number);
    // The one-second look at the table.
    void checkTable();
    qsizetype size() const { return m_numbers.size(); }

private:
    void reload();

    OptOutStore m_store;
    QSet<QString> m_numbers;
    OptOutStore::Signature m_signature;
    quint64 m_generation = 0;
    bool m_loaded = false;
};
