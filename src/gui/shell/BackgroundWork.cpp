/*
 * Runs work on a worker thread while a modal progress window (FrmJDT) stands over the calling
 * window and a local event loop keeps the program painting. Every threaded path ends in runThread,
 * which returns only after the thread has ended. runRows and writeRows choose by row count between
 * that path and a direct call under the wait cursor. The database variants open and close a named
 * connection inside the worker thread.
 */
#include "BackgroundWork.h"

#include "FrmJDT.h"
#include "WorkProgress.h"
#include "core/base/CancelFlag.h"
#include "core/store/Database.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

bool BackgroundWork::run(
    QWidget *window, const QString &text, const std::function<void(const CancelFlag *)> &work, Cancel offer)
{
    // The plain work is wrapped so that it ignores the counter; with a maximum of 0 no polling
    // timer is started.
    return run(
        window, text, 0, [&work](const CancelFlag *cancel, std::atomic<qint64> &) { work(cancel); }, offer);
}

bool BackgroundWork::run(QWidget *window, const QString &text, qint64 maximum,
    const std::function<void(const CancelFlag *, std::atomic<qint64> &done)> &work, Cancel offer)
{
    return runThread(window, text, maximum, nullptr, work, offer);
}

bool BackgroundWork::runThread(QWidget *window, const QString &text, qint64 maximum, WorkProgress *signalled,
    const std::function<void(const CancelFlag *, std::atomic<qint64> &done)> &work, Cancel offer)
{
    CancelFlag cancel;
    std::atomic<qint64> done { 0 };
    FrmJDT progress(window);
    // Modal either way, so that nothing else reaches the program while the work runs.
    progress.setCancellable(true);
    if (offer == Cancel::NotOffered)
        progress.ComCancel()->hide();
    QObject::connect(&progress, &FrmJDT::cancelRequested, &progress, [&cancel] { cancel.cancel(); });
    // The bar counts in steps that fit its int range.
    const qint64 scale = maximum / std::numeric_limits<int>::max() + 1;
    progress.start(text, int(maximum / scale));
    QTimer poll;
    if (signalled) {
        // done is clamped to maximum, so a counter that overshoots never pushes the bar past its
        // end.
        QObject::connect(signalled, &WorkProgress::advanced, &progress,
            [&progress, maximum, scale](qint64 done) { progress.setValue(int(std::min(done, maximum) / scale)); });
    } else if (maximum > 0) {
        QObject::connect(&poll, &QTimer::timeout, &progress,
            [&] { progress.setValue(int(std::min(done.load(), maximum) / scale)); });
        poll.start(100);
    }
    // The progress window is modal and the calling window disabled: the only input the loop takes
    // is the cancel button.
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&work, &cancel, &done] { work(&cancel, done); }));
    // finished is emitted on the worker thread, so quit is queued to this thread and takes effect
    // inside exec() even when the work ends before the loop starts.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The thread's lambda refers to cancel, done and work on this stack, so they must outlive it;
    // waiting holds this call until the thread has fully returned.
    thread->wait();
    return !cancel.isSet();
}

bool BackgroundWork::runRows(QWidget *window, const QString &text, qint64 rows,
    const std::function<void(const CancelFlag *, std::atomic<qint64> &done)> &work, Cancel cancel)
{
    if (showsProgress(rows))
        return run(window, text, rows, work, cancel);
    std::atomic<qint64> done { 0 };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // No flag is given here, so work called through runRows must accept a null cancel flag; this
    // path always reports success.
    work(nullptr, done);
    QGuiApplication::restoreOverrideCursor();
    return true;
}

void BackgroundWork::runOnDatabase(QWidget *window, const QString &text, const AppFolder &folder,
    const std::function<void(QSqlDatabase db, const QString &openError)> &work)
{
    // Each call gets a fresh connection name, such as window-work-1 then window-work-2, so
    // overlapping runs never share one.
    static std::atomic_int serial { 0 };
    const QString connection = QStringLiteral("window-work-%1").arg(++serial);
    run(
        window, text,
        [&](const CancelFlag *) {
            {
                // The inner scope ends the QSqlDatabase handles before the named connection is
                // closed, and both happen on the worker thread that opened it.
                QString error;
                QSqlDatabase db = Database::openConfigured(folder, &error, connection);
                work(db, error);
            }
            Database::close(connection);
        },
        Cancel::NotOffered);
}

bool BackgroundWork::runOnDatabase(QWidget *window, const QString &text, const AppFolder &folder, qint64 maximum,
    const std::function<void(QSqlDatabase, const QString &, WorkProgress &, const CancelFlag *)> &work)
{
    static std::atomic_int serial { 0 };
    const QString connection = QStringLiteral("window-read-%1").arg(++serial);
    WorkProgress progress(maximum);
    return runThread(
        window, text, maximum, &progress,
        [&](const CancelFlag *cancel, std::atomic<qint64> &) {
            {
                QString error;
                QSqlDatabase db = Database::openConfigured(folder, &error, connection);
                work(db, error, progress, cancel);
            }
            Database::close(connection);
        },
        Cancel::Offered);
}

void BackgroundWork::writeRows(QWidget *window, const QString &text, qsizetype rows, QSqlDatabase windowDb,
    const AppFolder &folder, const std::function<void(QSqlDatabase db, const QString &openError)> &work)
{
    // Example: 500 rows or more go to a worker thread with a connection of its own; 499 run here
    // on windowDb with an empty openError.
    if (rows >= ManyRows) {
        runOnDatabase(window, text, folder, work);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    work(windowDb, QString());
    QGuiApplication::restoreOverrideCursor();
}
