#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/progress.h"

namespace tesselo {

// Answers of a Yes / No / Cancel question.
enum class Answer { Yes, No, Cancel };

// What the logic asks of the person in front of the program: messages, questions,
// file dialogs, the printer dialog, and the few window effects that commands cause
// (busy state, cascading, re-binding the parameter grids). The Qt implementation
// lives in the shell; tests use a scripted one that checks every prompt.
class Ui {
public:
    virtual ~Ui() = default;

    // A modal box with an OK button. An empty title means the program's title.
    virtual void Message(const std::string& text, const std::string& title = {}) = 0;
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // The same question with the first two buttons named for what they do (Cancel is the
    // third); the answers are those of AskYesNoCancel. A Ui without named buttons asks
    // AskYesNoCancel.
    virtual Answer AskChoice(const std::string& text, const std::string& yesButton,
                             const std::string& noButton) {
        (void)yesButton;
        (void)noButton;
        return AskYesNoCancel(text);
    }

    // File dialogs of the shared dialog `common`. The filter list uses the
    // "Description|pattern|Description|pattern" form. An empty initialFolder keeps
    // the folder that the previous use left. nullopt means the user cancelled.
    virtual std::optional<std::string> OpenFile(const std::string& filter,
                                                const std::string& initialFolder) = 0;
    virtual std::vector<std::string> OpenFiles(const std::string& filter,
                                               const std::string& initialFolder) {
        auto one = OpenFile(filter, initialFolder);
        return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
    }
    virtual std::optional<std::string> SaveFile(const std::string& filter) = 0;

    // The printer dialog; false when the user cancelled.
    virtual bool PrinterSetup() = 0;

    // Window effects of commands; a window-less run ignores them.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
    virtual void CascadeWindows() {}
    // The current grid data source was replaced: re-bind the parameter grids,
    // hide and show `parms`, then cascade.
    virtual void ParameterGridsReplaced() {}
    // Ends an edit still open in a parameter grid, so that its value is in the data
    // source before the grids are taken back.
    virtual void FinishGridEdits() {}
    // The menus' enabled states in the Workspace changed.
    virtual void MenusChanged() {}

    // The long part of a command: it touches only what it is given (copies, or tables
    // it builds) and reports through the Progress it is passed.
    using Work = std::function<void(const Progress&)>;
    // Runs work and returns when it has ended: false when it was cancelled, and an
    // exception of the work reaches the caller. A window runs it off its own thread,
    // titled `title` in a progress window with Cancel, and answers meanwhile; this
    // default runs it here, reporting to `progress`.
    virtual bool RunWork(const std::string& title, const Progress& progress, const Work& work) {
        (void)title;
        work(progress);
        return !progress.Cancelled();
    }
    // The same for long work that must stay on the window's thread (it draws on a
    // window): a window shows its progress with Cancel and answers at each report.
    virtual bool RunWorkHere(const std::string& title, const Progress& progress, const Work& work) {
        return RunWork(title, progress, work);
    }
};

// Enters the busy state on construction and always leaves it, so that a command
// that fails part-way still leaves the busy state.
class BusyScope {
public:
    explicit BusyScope(Ui& ui) : ui_(ui) { ui_.BeginBusy(); }
    ~BusyScope() { ui_.EndBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Ui& ui_;
};

}  // namespace tesselo
