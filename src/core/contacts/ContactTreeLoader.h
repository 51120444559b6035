#pragma once

#include "ContactTables.h"
#include "core/base/AppFolder.h"

#include <QObject>
#include <QSqlDatabase>
#include <memory>
#include <optional>

class QThread;

// Reads what the main window's contact tree shows (every directory and the contacts an operator
// sees) on a thread of its own with a connection of its own, so that a large address book never
// holds up the window while it is read. One read runs at a time; a read asked for while one runs
// supersedes it: the older rows are dropped and only the newest are handed over.
class ContactTreeLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactTreeLoader)
public:
    struct Rows
    {
        QList<ContactTables::Directory> directories; // parents before their children
        QList<ContactTables::ContactNode> contacts; // by ID
        QString error; // the connection could not be opened: nothing was read
    };

    explicit ContactTreeLoader(QObject *parent = nullptr);
    // Waits for a read still running (it cannot be interrupted half-way) and drops its rows.
    ~ContactTreeLoader() override;

    // The rows on the given connection, in the calling thread: the one rule both ways share.
    static Rows read(QSqlDatabase db, qint64 operatorId);
    // How many rows the address book holds (directories and contacts of every operator), an
    // upper bound of the tree's nodes that is cheap to ask; -1 when it cannot be read.
    static qint64 bookSize(QSqlDatabase db);

    // Starts a read of the folder's database in the background; loaded() follows in this
    // object's thread.
    void load(const AppFolder &folder, qint64 operatorId);
    // Drops the rows of the read running now, if any (a newer tree was made another way).
    void cancel();
    // Whether a read whose rows will be handed over is under way.
    bool isLoading() const { return m_thread && (!m_dropResult || m_next); }

signals:
    void loaded(const ContactTreeLoader::Rows &rows);

private:
    struct Ask
    {
        AppFolder folder;
        qint64 operatorId = 0;
    };
    void start(const Ask &ask);
    void finished();

    QThread *m_thread = nullptr;
    std::shared_ptr<Rows> m_result;
    bool m_dropResult = false;
    std::optional<Ask> m_next; // a read asked for while one runs
};
