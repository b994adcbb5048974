#include "shell/script_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "notation/ui/canvas_window.h"
#include "shell/main_window.h"
#include "shell/progress_window.h"

namespace tesselo::shell {
namespace {

// How often a waiting step looks again (ms).
constexpr int kPoll = 50;

class ScriptRun : public QObject {
public:
    ScriptRun(MainWindow& window, QStringList lines) : window_(window), lines_(std::move(lines)) {
        setParent(&window);
    }

    void Next() {
        QTimer::singleShot(0, this, [this] { Step(); });
    }

private:
    void Fail(const QString& why) {
        std::fprintf(stderr, "script line %d: %s\n", line_, qPrintable(why));
        failed_ = true;
        QApplication::exit(3);
    }

    QWidget* Child(const QString& name) {
        for (QMdiSubWindow* sub : window_.mdi()->subWindowList()) {
            if (sub->widget() != nullptr && sub->widget()->objectName() == name) {
                return sub->widget();
            }
        }
        return nullptr;
    }

    QMdiSubWindow* Frame(const QString& name) {
        QWidget* child = Child(name);
        return child != nullptr ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    }

    // Closes the message boxes that are up, saying what they said.
    static void CloseMessageBoxes() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) {
                std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
                box->accept();
            }
        }
    }

    void WaitUntil(const std::function<bool()>& done, bool closeBoxes) {
        if (closeBoxes) {
            CloseMessageBoxes();
        }
        if (failed_) {
            return;
        }
        if (done()) {
            if (!failed_) {
                Next();
            }
            return;
        }
        QTimer::singleShot(kPoll, this, [this, done, closeBoxes] { WaitUntil(done, closeBoxes); });
    }

    void Open(const QString& path) {
        QStringList files;
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir folder(path);
            for (const QString& name :
                 folder.entryList({"*.gabc", "*.cht"}, QDir::Files, QDir::Name)) {
                files << folder.filePath(name);
            }
        } else {
            files << path;
        }
        // The opening runs its own progress; the step waits for it in wait-idle.
        QTimer::singleShot(0, &window_, [this, files] { window_.OpenGivenFiles(files); });
    }

    bool Select(const QString& rows) {
        QTableView* list = window_.chantList();
        list->clearSelection();
        if (rows == "none") {
            return true;
        }
        const int count = list->model()->rowCount();
        int from = 1;
        int to = count;
        if (rows != "all") {
            const QStringList ends = rows.split('-');
            bool ok = true;
            from = ends[0].toInt(&ok);
            to = ends.size() > 1 ? ends[1].toInt(&ok) : from;
            if (!ok || from < 1 || to > count || from > to) {
                return false;
            }
        }
        QItemSelection selection(list->model()->index(from - 1, 0),
                                 list->model()->index(to - 1, 0));
        list->selectionModel()->select(selection,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }

    bool Shot(const QString& file, const QString& name) {
        QPixmap picture;
        if (name.isEmpty()) {
            QScreen* screen = QGuiApplication::primaryScreen();
            picture = screen->grabWindow(0);
        } else if (QMdiSubWindow* frame = Frame(name)) {
            picture = frame->grab();
        } else {
            return false;
        }
        QDir().mkpath(QFileInfo(file).absolutePath());
        return picture.save(file, "PNG");
    }

    void Step() {
        if (line_ >= lines_.size()) {
            return;
        }
        const QString text = lines_[line_++].trimmed();
        if (text.isEmpty() || text.startsWith('#')) {
            Next();
            return;
        }
        const QString verb = text.section(' ', 0, 0);
        const QString rest = text.section(' ', 1).trimmed();
        const QStringList args = rest.split(' ', Qt::SkipEmptyParts);
        if (verb == "open") {
            Open(rest);
        } else if (verb == "select") {
            if (!Select(rest)) {
                return Fail("no such rows: " + rest);
            }
        } else if (verb == "menu") {
            QAction* action = window_.Action(rest.toStdString());
            if (action == nullptr || !action->isEnabled()) {
                return Fail("no menu item to choose: " + rest);
            }
            QTimer::singleShot(0, action, &QAction::trigger);
        } else if (verb == "click") {
            auto* button = window_.findChild<QAbstractButton*>(rest);
            if (button == nullptr || !button->isEnabled()) {
                return Fail("no button to click: " + rest);
            }
            button->click();
        } else if (verb == "fill-screen") {
            window_.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        } else if (verb == "maximize" && Frame(rest) != nullptr) {
            Frame(rest)->showMaximized();
        } else if (verb == "resize" && args.size() == 3 && Frame(args[0]) != nullptr) {
            Frame(args[0])->resize(args[1].toInt(), args[2].toInt());
        } else if (verb == "zoom" && args.size() == 2) {
            auto* canvas = qobject_cast<notation::ui::CanvasWindow*>(Child(args[0]));
            if (canvas == nullptr) {
                return Fail("no canvas window " + args[0]);
            }
            canvas->SetZoom(args[1] == "default" ? canvas->DefaultZoom() : args[1].toDouble());
        } else if (verb == "scroll" && args.size() == 2) {
            auto* canvas = qobject_cast<notation::ui::CanvasWindow*>(Child(args[0]));
            if (canvas == nullptr) {
                return Fail("no canvas window " + args[0]);
            }
            canvas->ScrollArea().verticalScrollBar()->setValue(args[1].toInt());
        } else if (verb == "wait") {
            QTimer::singleShot(rest.toInt(), this, [this] { Next(); });
            return;
        } else if (verb == "wait-idle") {
            return WaitUntil([this] { return !window_.IsBusy() && !window_.WorkRunning(); }, true);
        } else if (verb == "wait-progress") {
            // Gives up when the text does not show within a few minutes.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            return WaitUntil(
                [this, rest, deadline] {
                    if (std::chrono::steady_clock::now() > deadline) {
                        Fail("no progress window says " + rest);
                        return true;
                    }
                    ProgressWindow* progress = window_.progressWindow();
                    return progress != nullptr && progress->Dialog() != nullptr &&
                           progress->Dialog()->isVisible() &&
                           progress->Dialog()->labelText().contains(rest, Qt::CaseInsensitive);
                },
                false);
        } else if (verb == "cancel") {
            ProgressWindow* progress = window_.progressWindow();
            if (progress == nullptr || progress->Dialog() == nullptr) {
                return Fail("no progress window to cancel");
            }
            progress->Dialog()->cancel();
        } else if (verb == "shot" && !args.isEmpty()) {
            if (!Shot(args[0], args.size() > 1 ? args[1] : QString())) {
                return Fail("cannot write " + rest);
            }
        } else if (verb == "quit") {
            window_.close();
            QApplication::quit();
            return;
        } else {
            return Fail("cannot do: " + text);
        }
        Next();
    }

    MainWindow& window_;
    QStringList lines_;
    int line_ = 0;
    bool failed_ = false;
};

}  // namespace

void RunScript(MainWindow& window, const QString& scriptPath) {
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read the script %s\n", qPrintable(scriptPath));
        QTimer::singleShot(0, [] { QApplication::exit(3); });
        return;
    }
    QStringList lines = QTextStream(&file).readAll().split('\n');
    auto* run = new ScriptRun(window, std::move(lines));
    run->Next();
}

}  // namespace tesselo::shell
