#pragma once

#include <QString>
#include <atomic>
#include <functional>

class CancelFlag;
class QWidget;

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

private:
    BackgroundWork() = delete;
};
