#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/workspace.h"
#include "common/panel_settings.h"
#include "common/ui.h"
#include "statistics/statistics_server.h"

namespace tesselo::parameters {
class ParametersWindowHost;
}
namespace tesselo::notation {
class Canvas;
}
namespace tesselo::analysis::ui {
class PlotWindow;
}
namespace tesselo::notation::ui {
class CanvasStrip;
class ChantWindow;
class TextReportWindow;
}  // namespace tesselo::notation::ui

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;

namespace tesselo::shell {

class ChantListFilter;
class ProgressWindow;
class SettingsPanel;

// The main window `mdiform1`: the settings panel along the top, the chant list
// along the left edge, the child windows in the client area, and the menus. It
// owns the Workspace of the run. Prompts go to the given Ui (message boxes and
// dialogs by default; a scripted Ui in tests); window effects are its own.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // prompts: nullptr for the Qt dialogs. server: the statistics server; null runs
    // without R (the commands that need it say so).
    MainWindow(Folders folders, Ui* prompts, std::unique_ptr<statistics::StatisticsServer> server);
    ~MainWindow() override;

    // The load event: the start-up sequence. False when the program cannot run
    // (no neume catalogue); the caller then ends with a non-zero status.
    bool Startup();

    Workspace& workspace() { return ws_; }
    Ui& ui();
    SettingsPanel* panel() const { return panel_; }
    QMdiArea* mdi() const { return mdi_; }
    QTableView* chantList() const { return chantList_; }
    // The split between the chant list and the child windows.
    QSplitter* chantListSplit() const { return split_; }
    // The menu or item with the given object name (MnuFile, MnuOpen, ...).
    QAction* Action(const std::string& name) const;
    bool IsBusy() const { return busy_; }
    // The chant window `report` and the four text report windows (0..3).
    notation::ui::ChantWindow* chantWindow() const { return report_; }
    notation::ui::TextReportWindow* reportWindow(int i) const {
        return reports_[static_cast<std::size_t>(i)];
    }
    notation::ui::CanvasStrip* patternStrip() const { return picture2_; }
    // The plot windows: the dendrogram (0) and the heat map (1).
    analysis::ui::PlotWindow* plotWindow(int i) const {
        return plots_[static_cast<std::size_t>(i)];
    }
    QPrinter& printer() { return printer_; }
    // The progress window of the command that runs, or nullptr.
    ProgressWindow* progressWindow() const { return progressWindow_; }
    // Whether the long part of a command is running off the window's thread.
    bool WorkRunning() const { return workRunning_; }
    // Runs the long part of a command off the window's thread (Ui::RunWork) or, for work
    // that draws on a window, here with events let through at each report.
    enum class WorkPlace { OffThread, Here };
    bool RunWork(const std::string& title, const Ui::Work& work, WorkPlace place);

    // Helpers of the whole program.
    void BeginBusy();
    void EndBusy();
    void MnuWCascade_Click();
    void ApplyMenus();

    // Opens chant and GABC files without a dialog, as a drop on the window or File >
    // Recent files does (a file that is gone is said so and leaves the recent list).
    void OpenGivenFiles(const QStringList& files);
    // A file dialog returned these files for the filter; chant and GABC files become
    // recent files.
    void ChantFilesChosen(const std::string& filter, const std::vector<std::string>& files);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class WindowUi;
    void BuildMenus();
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool enabled,
                     void (MainWindow::*handler)());
    void FillWindowMenu();
    void FillRecentMenu();
    // The status bar: the current file, the chants loaded and selected, the metric, and
    // the last command's result.
    void BuildStatusBar();
    void UpdateStatus();
    void ShowResult(const std::string& result);
    void ShowCurrentFile(const QString& file);
    PanelSettings Settings() const;
    void Shutdown();
    // Sizes the window to the screen the first time, as the user left it afterwards.
    void PlaceWindow();

    // Menu commands of this window.
    void MnuPrtSet_Click();
    void MnuExit_Click();
    void MnuShowParms_Click();
    void MnuHelp_Click();
    void MnuAbout_Click();
    void MnuOpen_Click();
    void MnuOpenSort_Click();
    void MnuImportGabc_Click();
    void MnuImportVolpiano_Click();
    void MnuExportSel_Click();
    void MnuSaveReportCsv_Click();
    void MnuOpenParms_Click();
    void MnuSaveParms_Click();
    void MnuSaveParmsAs_Click();
    void MnuCalcNbr_Click();
    void MnuCalculate_Click();
    void MnuDisplay_Click();
    void MnuDisplaySel_Click();
    void MnuPrint_Click();
    void MnuPrintSel_Click();
    void MnuDisplayStaff_Click();
    void MnuDisplaySelStaff_Click();
    void MnuPrintStaff_Click();
    void MnuPrintSelStaff_Click();
    void MnuRequest_Click();
    void MnuPrintAnalysis_Click();
    void MnuDendrogram_Click();
    void MnuHeatMap_Click();
    // Print of a plot window: its picture on the printer of Print setup.
    void PrintPlot(const analysis::ui::PlotWindow& window);
    // After a request, the plot windows that are open show its plots (and close when it
    // made no clustering).
    void RedrawPlots();
    void MnuReadPattern_Click();
    void MnuEntSearchPatt_Click();
    void MnuSearchPatt_Click();
    void MnuPrintMatches_Click();
    void BindChantList();
    void CreateReportWindows();
    // Runs one print command on the printer chosen with Print setup, and says so
    // when the printer refused the job. Printing to a file gives later jobs of the
    // same command files of their own (name-2.pdf, ...).
    template <typename F>
    void Print(F&& print);
    // Runs a menu command: open grid edits are finished first, and the menus are
    // brought up to date afterwards.
    template <typename F>
    void Command(F&& f);

    Workspace ws_;
    QPrinter printer_;
    Ui* prompts_;
    std::unique_ptr<Ui> ownPrompts_;
    std::unique_ptr<WindowUi> windowUi_;
    std::unique_ptr<statistics::StatisticsServer> server_;
    bool useR_;
    SettingsPanel* panel_ = nullptr;
    QTableView* chantList_ = nullptr;
    QSplitter* split_ = nullptr;
    ChantListFilter* chantFilter_ = nullptr;
    QLineEdit* chantFilterBox_ = nullptr;
    bool selectionWatched_ = false;
    QMdiArea* mdi_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QLabel* chantsStatus_ = nullptr;
    QLabel* fileStatus_ = nullptr;
    QLabel* metricStatus_ = nullptr;
    std::map<std::string, QAction*> actions_;
    std::unique_ptr<parameters::ParametersWindowHost> parms_;
    notation::ui::ChantWindow* report_ = nullptr;
    std::array<notation::ui::TextReportWindow*, 4> reports_{};
    std::array<analysis::ui::PlotWindow*, 2> plots_{};
    notation::ui::CanvasStrip* picture2_ = nullptr;
    bool busy_ = false;
    ProgressWindow* progressWindow_ = nullptr;
    bool workRunning_ = false;
    bool workCancelled_ = false;  // the last work run was cancelled
    bool shutDown_ = false;
};

}  // namespace tesselo::shell
