#include "BackgroundWork.h"

#include "FrmJDT.h"
#include "core/base/CancelFlag.h"

#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <memory>

bool BackgroundWork::run(
    QWidget *window, const QString &text, const std::function<void(const CancelFlag *)> &work, Cancel offer)
{
    CancelFlag cancel;
    FrmJDT progress(window);
    // Modal either way, so that nothing else reaches the program while the work runs.
    progress.setCancellable(true);
    if (offer == Cancel::NotOffered)
        progress.ComCancel()->hide();
    QObject::connect(&progress, &FrmJDT::cancelRequested, &progress, [&cancel] { cancel.cancel(); });
    progress.start(text, 0);
    // The progress window is modal and the calling window disabled: the only input the loop takes
    // is the cancel button.
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&work, &cancel] { work(&cancel); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return !cancel.isSet();
}
