// The main window's menus: their items, shortcuts and enabled states, and the Window
// menu's list of open windows.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "analysis/ui/plot_window.h"
#include "shell/main_window.h"

namespace tesselo::shell {

// Puts the new item into actions_ under its name, which is how Action and ApplyMenus reach it
// later. Names must be unique, since a second item of the same name would replace the first in the
// map. With a null handler the item is made but not connected.
QAction* MainWindow::AddItem(QMenu* menu, const char* name, const char* caption, bool enabled,
                             void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(enabled);
    actions_[name] = action;
    if (handler != nullptr) {
        connect(action, &QAction::triggered, this, handler);
    }
    return action;
}

void MainWindow::BuildMenus() {
    // A top menu is switched on and off through its menuAction, so that action is what goes into
    // actions_. Disabling it closes off the whole menu, whatever the state of its items.
    auto topMenu = [this](const char* name, const char* caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        actions_[name] = menu->menuAction();
        return menu;
    };
    QMenu* file = topMenu("MnuFile", "&File");
    AddItem(file, "MnuOpen", "&Open", true, &MainWindow::MnuOpen_Click);
    AddItem(file, "MnuOpenSort", "Open &Sorted", true, &MainWindow::MnuOpenSort_Click);
    AddItem(file, "MnuImportGabc", "Import &GABC...", true, &MainWindow::MnuImportGabc_Click);
    AddItem(file, "MnuImportVolpiano", "Import &Volpiano...", true,
            &MainWindow::MnuImportVolpiano_Click);
    AddItem(file, "MnuSaveReportCsv", "Save report as CS&V...", true,
            &MainWindow::MnuSaveReportCsv_Click);
    // This submenu comes from neither AddItem nor topMenu, so it is registered by hand. Its
    // entries are made at each opening, because the recent list changes in between.
    recentMenu_ = file->addMenu("&Recent files");
    recentMenu_->setObjectName("MnuRecent");
    recentMenu_->menuAction()->setObjectName("MnuRecent");
    actions_["MnuRecent"] = recentMenu_->menuAction();
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    AddItem(file, "MnuPrtSet", "&Print setup", true, &MainWindow::MnuPrtSet_Click);
    AddItem(file, "MnuExit", "&Exit", true, &MainWindow::MnuExit_Click);

    QMenu* chant = topMenu("MnuChant", "&Chant");
    AddItem(chant, "MnuDisplay", "&Display", true, &MainWindow::MnuDisplay_Click);
    AddItem(chant, "MnuDisplaySel", "D&isplay selected", true, &MainWindow::MnuDisplaySel_Click);
    AddItem(chant, "MnuPrint", "&Print", true, &MainWindow::MnuPrint_Click);
    AddItem(chant, "MnuPrintSel", "P&rint selected", true, &MainWindow::MnuPrintSel_Click);
    chant->addSeparator();
    AddItem(chant, "MnuDisplayStaff", "Display on &staff", true,
            &MainWindow::MnuDisplayStaff_Click);
    AddItem(chant, "MnuDisplaySelStaff", "Display selected on s&taff", true,
            &MainWindow::MnuDisplaySelStaff_Click);
    AddItem(chant, "MnuPrintStaff", "Print &on staff", true, &MainWindow::MnuPrintStaff_Click);
    AddItem(chant, "MnuPrintSelStaff", "Print selected on st&aff", true,
            &MainWindow::MnuPrintSelStaff_Click);
    chant->addSeparator();
    AddItem(chant, "MnuExportSel", "E&xport selected...", true, &MainWindow::MnuExportSel_Click);

    QMenu* analysis = topMenu("MnuAnalysis", "&Analysis");
    AddItem(analysis, "MnuRequest", "R&equest", true, &MainWindow::MnuRequest_Click);
    // The items added with false are the ones that ApplyMenus later sets one by one from
    // ws_.menus. It reaches the other items only through their top menu.
    AddItem(analysis, "MnuPrintAnalysis", "&PrintAnalysis", false,
            &MainWindow::MnuPrintAnalysis_Click);
    analysis->addSeparator();
    AddItem(analysis, "MnuDendrogram", "&Dendrogram", false, &MainWindow::MnuDendrogram_Click);
    AddItem(analysis, "MnuHeatMap", "&Heat map", false, &MainWindow::MnuHeatMap_Click);

    QMenu* find = topMenu("MnuFind", "&Find ");
    AddItem(find, "MnuReadPattern", "&Read search pattern", false,
            &MainWindow::MnuReadPattern_Click);
    AddItem(find, "MnuEntSearchPatt", "&Enter search pattern", true,
            &MainWindow::MnuEntSearchPatt_Click);
    AddItem(find, "MnuSearchPatt", "&Search selected chants", true,
            &MainWindow::MnuSearchPatt_Click);
    AddItem(find, "MnuPrintMatches", "&Print matches", false, &MainWindow::MnuPrintMatches_Click);

    QMenu* parameters = topMenu("MnuParameters", "&Parameters");
    AddItem(parameters, "MnuOpenParms", "&Open", true, &MainWindow::MnuOpenParms_Click);
    AddItem(parameters, "MnuShowParms", "S&how", true, &MainWindow::MnuShowParms_Click);
    AddItem(parameters, "MnuSaveParms", "&Save ", true, &MainWindow::MnuSaveParms_Click);
    AddItem(parameters, "MnuSaveParmsAs", "S&ave as..", true, &MainWindow::MnuSaveParmsAs_Click);
    AddItem(parameters, "MnuCalcNbr", "C&alculate from note numbers", true,
            &MainWindow::MnuCalcNbr_Click);
    AddItem(parameters, "MnuCalculate", "&Calculate from insertion costs", true,
            &MainWindow::MnuCalculate_Click);

    // ApplyMenus does not touch this menu, so it is not disabled there while a command is busy.
    // Its entries are made when it opens.
    windowMenu_ = topMenu("MNuWindow", "&Window");
    connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::FillWindowMenu);

    QMenu* help = topMenu("MnuHelp", "&Help");
    // MnuHelp is already the key of the top menu in actions_, so this item needs a name of its
    // own.
    AddItem(help, "MnuHelpContents", "&Contents", true, &MainWindow::MnuHelp_Click);
    AddItem(help, "MnuAbout", "&About", true, &MainWindow::MnuAbout_Click);

    // The usual shortcuts of desktop programs, the same on every platform theme.
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"MnuOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"MnuPrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"MnuExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"MnuHelpContents", QKeySequence(Qt::Key_F1)},
        {"MnuSearchPatt", QKeySequence(Qt::CTRL | Qt::Key_F)}};
    // Action gives null for an unknown name and its result is used directly, so this loop has to
    // follow the AddItem calls, and each name must match one of them exactly.
    for (const auto& [name, key] : shortcuts) {
        Action(name)->setShortcut(key);
    }
}

QAction* MainWindow::Action(const std::string& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Carries the flags of ws_.menus over to the actions. Command calls it even after a command that
// threw, so a change to a flag shows when the command ends. BuildMenus must have run first, since
// the actions are looked up by name.
void MainWindow::ApplyMenus() {
    const MenuState& m = ws_.menus;
    const bool free = !busy_;
    // A top menu needs both its flag and an idle program: with m.Chant true and busy_ true, free
    // is false and the menu is disabled. The flag is not changed, so a call after the busy state
    // ends enables the menu again.
    Action("MnuFile")->setEnabled(m.File && free);
    Action("MnuChant")->setEnabled(m.Chant && free);
    Action("MnuAnalysis")->setEnabled(m.Analysis && free);
    Action("MnuFind")->setEnabled(m.Find && free);
    Action("MnuParameters")->setEnabled(m.Parameters && free);
    Action("MnuHelp")->setEnabled(m.Help && free);
    // Single items follow their flag alone, because their top menu is already disabled while busy:
    // with m.Plots true, Dendrogram stays enabled inside a disabled Analysis menu.
    Action("MnuPrintAnalysis")->setEnabled(m.PrintAnalysis);
    Action("MnuDendrogram")->setEnabled(m.Plots);
    Action("MnuHeatMap")->setEnabled(m.Plots);
    // A plot prints on the printer that a busy command may be using.
    for (analysis::ui::PlotWindow* plot : plots_) {
        if (plot != nullptr) {
            plot->SetPrintEnabled(free);
        }
    }
    Action("MnuReadPattern")->setEnabled(m.ReadPattern);
    Action("MnuPrintMatches")->setEnabled(m.PrintMatches);
}

void MainWindow::FillWindowMenu() {
    // Starting from empty at each opening drops the entries of windows closed or hidden since the
    // last time.
    windowMenu_->clear();
    const auto windows = mdi_->subWindowList();
    for (QMdiSubWindow* sub : windows) {
        if (!sub->isVisible()) {
            continue;
        }
        // A window without a title is listed by the object name of its widget, so an untitled
        // window must hold one.
        QAction* a = windowMenu_->addAction(
            sub->windowTitle().isEmpty() ? sub->widget()->objectName() : sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    }
}

}  // namespace tesselo::shell
