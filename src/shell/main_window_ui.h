#pragma once

#include "shell/main_window.h"

namespace tesselo::shell {

// Forwards prompts to the prompt Ui and carries out the window effects here,
// telling the prompt Ui about them too (so that a scripted Ui records them).
class MainWindow::WindowUi : public Ui {
public:
    WindowUi(MainWindow& window, Ui& prompts) : w_(window), p_(prompts) {}
    void Message(const std::string& text, const std::string& title) override;
    Answer AskYesNoCancel(const std::string& text) override;
    Answer AskChoice(const std::string& text, const std::string& yesButton,
                     const std::string& noButton) override;
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& folder) override;
    std::vector<std::string> OpenFiles(const std::string& filter,
                                       const std::string& folder) override;
    std::optional<std::string> SaveFile(const std::string& filter) override;
    bool PrinterSetup() override;
    void BeginBusy() override;
    void EndBusy() override;
    void CascadeWindows() override;
    void ParameterGridsReplaced() override;
    void FinishGridEdits() override;
    void MenusChanged() override;
    bool RunWork(const std::string& title, const Progress&, const Work& work) override;
    bool RunWorkHere(const std::string& title, const Progress&, const Work& work) override;

private:
    MainWindow& w_;
    Ui& p_;
};

}  // namespace tesselo::shell
