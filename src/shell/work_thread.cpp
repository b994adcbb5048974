#include "shell/work_thread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "shell/progress_window.h"

namespace tesselo::shell {
namespace {

// The dialog appears once the work has lasted this long; quicker work shows nothing.
constexpr int kAppearAfterMilliseconds = 400;

// The latest report of the work, waiting for the window's thread.
struct LatestReport {
    std::mutex mutex;
    std::string phase;
    std::size_t done = 0;
    std::size_t total = 0;
    bool waiting = false;  // a call to show it is on its way to the window's thread
    bool any = false;
    bool showing = false;  // on the window's thread only
};

}  // namespace

bool RunOffWindowThread(ProgressWindow& window, const Ui::Work& work) {
    auto latest = std::make_shared<LatestReport>();
    // Shows the latest report; the dialog's setValue may let events through, so a
    // report that arrives meanwhile waits for the next call rather than nesting.
    auto show = [&window, latest] {
        std::string phase;
        std::size_t done = 0;
        std::size_t total = 0;
        {
            const std::lock_guard lock(latest->mutex);
            latest->waiting = false;
            if (latest->showing || !latest->any) {
                return;
            }
            phase = latest->phase;
            done = latest->done;
            total = latest->total;
        }
        latest->showing = true;
        window.Show(phase, done, total);
        latest->showing = false;
    };
    QObject* receiver = window.Dialog();
    Progress progress;
    progress.cancel = window.CancelFlag();
    progress.report = [latest, receiver, show](std::string_view phase, std::size_t done,
                                               std::size_t total) {
        bool post = false;
        {
            const std::lock_guard lock(latest->mutex);
            latest->phase.assign(phase);
            latest->done = done;
            latest->total = total;
            latest->any = true;
            post = !latest->waiting;
            latest->waiting = true;
        }
        // Queued to the dialog: a call still on its way when the dialog is gone is dropped.
        if (post) {
            QMetaObject::invokeMethod(receiver, show, Qt::QueuedConnection);
        }
    };

    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer appear;
    appear.setSingleShot(true);
    QObject::connect(&appear, &QTimer::timeout, &loop, &QEventLoop::quit);
    thread->start();
    appear.start(kAppearAfterMilliseconds);
    // Until the dialog shows, input waits (it is delivered afterwards, not lost).
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!thread->isFinished()) {
        window.Appear();
        show();
        loop.exec(QEventLoop::AllEvents);
    }
    thread->wait();
    show();  // where the work ended
    if (failure) {
        std::rethrow_exception(failure);
    }
    return !window.WasCancelled();
}

}  // namespace tesselo::shell
