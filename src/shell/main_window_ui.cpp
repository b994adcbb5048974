#include "shell/main_window_ui.h"

#include "parameters/ui/parameters_window.h"

namespace tesselo::shell {

void MainWindow::WindowUi::Message(const std::string& text, const std::string& title) {
    p_.Message(text, title);
}
Answer MainWindow::WindowUi::AskYesNoCancel(const std::string& text) {
    return p_.AskYesNoCancel(text);
}
Answer MainWindow::WindowUi::AskChoice(const std::string& text, const std::string& yesButton,
                                       const std::string& noButton) {
    return p_.AskChoice(text, yesButton, noButton);
}
std::optional<std::string> MainWindow::WindowUi::OpenFile(const std::string& filter,
                                                          const std::string& folder) {
    auto file = p_.OpenFile(filter, folder);
    if (file) {
        w_.ChantFilesChosen(filter, {*file});
    }
    return file;
}
std::vector<std::string> MainWindow::WindowUi::OpenFiles(const std::string& filter,
                                                         const std::string& folder) {
    auto files = p_.OpenFiles(filter, folder);
    w_.ChantFilesChosen(filter, files);
    return files;
}
std::optional<std::string> MainWindow::WindowUi::SaveFile(const std::string& filter) {
    return p_.SaveFile(filter);
}
bool MainWindow::WindowUi::PrinterSetup() { return p_.PrinterSetup(); }
void MainWindow::WindowUi::BeginBusy() {
    w_.BeginBusy();
    p_.BeginBusy();
}
void MainWindow::WindowUi::EndBusy() {
    w_.EndBusy();
    p_.EndBusy();
}
void MainWindow::WindowUi::CascadeWindows() {
    w_.MnuWCascade_Click();
    p_.CascadeWindows();
}
void MainWindow::WindowUi::ParameterGridsReplaced() {
    w_.parms_->GridsReplaced();
    w_.MnuWCascade_Click();
    p_.ParameterGridsReplaced();
}
void MainWindow::WindowUi::FinishGridEdits() {
    w_.parms_->FinishEdits();
    p_.FinishGridEdits();
}
void MainWindow::WindowUi::MenusChanged() {
    w_.ApplyMenus();
    p_.MenusChanged();
}
bool MainWindow::WindowUi::RunWork(const std::string& title, const Progress&, const Work& work) {
    return w_.RunWork(title, work, WorkPlace::OffThread);
}
bool MainWindow::WindowUi::RunWorkHere(const std::string& title, const Progress&,
                                       const Work& work) {
    return w_.RunWork(title, work, WorkPlace::Here);
}

}  // namespace tesselo::shell
