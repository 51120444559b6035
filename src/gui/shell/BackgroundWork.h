#pragma once

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>

class AppFolder;
class CancelFlag;
class QWidget;
class WorkProgress;

// Long file work (imports, exports) runs on a thread of its own while the progress window stands
// over the calling window with the text and a 取消 button, so the program keeps painting and the
// operator can stop it. The work must not touch widgets or the database connection of the window's
// thread; it looks at the flag it is given.
class BackgroundWork final
{
public:
    // Whether the progress window offers 取消 (work that must run to its end, such as a
    // transaction being written, offers none).
    enum class Cancel { Offered, NotOffered };

    // Returns once the work has ended; false when the operator asked to cancel.
    static bool run(QWidget *window, const QString &text, const std::function<void(const CancelFlag *)> &work,
        Cancel cancel = Cancel::Offered);
    // The same with the bar filled: the work counts what it has done out of `maximum` in `done`,
    // which the window reads a few times a second.
    static bool run(QWidget *window, const QString &text, qint64 maximum,
        const std::function<void(const CancelFlag *, std::atomic<qint64> &done)> &work,
        Cancel cancel = Cancel::Offered);

    // The progress window stands over work on more than this many rows; fewer are done at once
    // under the hourglass, too quickly for a window to be worth showing.
    static constexpr int ProgressAbove = 100;
    static bool showsProgress(qint64 rows) { return rows > ProgressAbove; }
    // Work on `rows` rows: more than ProgressAbove as run() runs it, with the bar up to `rows`
    // counting `done`; fewer on the calling thread under the hourglass. False when cancelled.
    static bool runRows(QWidget *window, const QString &text, qint64 rows,
        const std::function<void(const CancelFlag *, std::atomic<qint64> &done)> &work,
        Cancel cancel = Cancel::Offered);

    // Database work away from the window's thread, for writes of many rows: `work` gets a
    // connection of its own, opened from the folder's settings in the worker thread and closed
    // there, or a closed one and the reason in `openError`. It offers no cancel: such work is one
    // transaction that either commits or leaves everything as it was.
    static void runOnDatabase(QWidget *window, const QString &text, const AppFolder &folder,
        const std::function<void(QSqlDatabase db, const QString &openError)> &work);

    // Database reading of `maximum` items away from the window's thread, on a connection of its
    // own as above: the work tells how far it has come through `progress`, whose signal moves the
    // bar, and looks at `cancel` (取消 is offered). False when the operator cancelled.
    static bool runOnDatabase(QWidget *window, const QString &text, const AppFolder &folder, qint64 maximum,
        const std::function<void(
            QSqlDatabase db, const QString &openError, WorkProgress &progress, const CancelFlag *cancel)> &work);

    // A write of `rows` rows: from ManyRows on as runOnDatabase runs it, a few rows at once on the
    // window's own connection `windowDb` (with the hourglass).
    static void writeRows(QWidget *window, const QString &text, qsizetype rows, QSqlDatabase windowDb,
        const AppFolder &folder, const std::function<void(QSqlDatabase db, const QString &openError)> &work);
    static constexpr int ManyRows = 500;

private:
    BackgroundWork() = delete;
    // run(), with the bar moved by `signalled` when given, else by polling `done`.
    static bool runThread(QWidget *window, const QString &text, qint64 maximum, WorkProgress *signalled,
        const std::function<void(const CancelFlag *, std::atomic<qint64> &done)> &work, Cancel cancel);
};
