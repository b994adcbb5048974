#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/ui/plot_window.h"
#include "commands/analysis_commands.h"
#include "commands/chant_commands.h"
#include "commands/export_commands.h"
#include "commands/file_commands.h"
#include "commands/parameter_commands.h"
#include "commands/plot_commands.h"
#include "commands/report_link_commands.h"
#include "commands/search_commands.h"
#include "common/log.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"
#include "corpus/ui/my_sss_model.h"
#include "notation/qt/neume_fonts.h"
#include "notation/qt/pdf_file.h"
#include "notation/qt/printer_canvas.h"
#include "notation/recording_canvas.h"
#include "notation/ui/canvas_strip.h"
#include "notation/ui/canvas_window.h"
#include "notation/ui/chant_window.h"
#include "notation/ui/text_report_window.h"
#include "parameters/parameter_file.h"
#include "parameters/ui/parameters_window.h"
#include "search/ui/match_window.h"
#include "shell/canvas_zoom_memory.h"
#include "shell/chant_list_filter.h"
#include "shell/help_window.h"
#include "shell/progress_window.h"
#include "shell/qt_ui.h"
#include "shell/recent_files.h"
#include "shell/settings_panel.h"
#include "shell/status_summary.h"
#include "shell/twips.h"
#include "shell/window_memory.h"
#include "shell/work_thread.h"
#include "statistics/r_statistics_server.h"
#include "statistics/server_connection.h"

namespace tesselo::shell {

// Forwards prompts to the prompt Ui and carries out the window effects here,
// telling the prompt Ui about them too (so that a scripted Ui records them).
class MainWindow::WindowUi : public Ui {
public:
    WindowUi(MainWindow& window, Ui& prompts) : w_(window), p_(prompts) {}
    void Message(const std::string& text, const std::string& title) override {
        p_.Message(text, title);
    }
    Answer AskYesNoCancel(const std::string& text) override { return p_.AskYesNoCancel(text); }
    Answer AskChoice(const std::string& text, const std::string& yesButton,
                     const std::string& noButton) override {
        return p_.AskChoice(text, yesButton, noButton);
    }
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& folder) override {
        auto file = p_.OpenFile(filter, folder);
        if (file) {
            w_.ChantFilesChosen(filter, {*file});
        }
        return file;
    }
    std::vector<std::string> OpenFiles(const std::string& filter,
                                       const std::string& folder) override {
        auto files = p_.OpenFiles(filter, folder);
        w_.ChantFilesChosen(filter, files);
        return files;
    }
    std::optional<std::string> SaveFile(const std::string& filter) override {
        return p_.SaveFile(filter);
    }
    bool PrinterSetup() override { return p_.PrinterSetup(); }
    void BeginBusy() override {
        w_.BeginBusy();
        p_.BeginBusy();
    }
    void EndBusy() override {
        w_.EndBusy();
        p_.EndBusy();
    }
    void CascadeWindows() override {
        w_.MnuWCascade_Click();
        p_.CascadeWindows();
    }
    void ParameterGridsReplaced() override {
        w_.parms_->GridsReplaced();
        w_.MnuWCascade_Click();
        p_.ParameterGridsReplaced();
    }
    void FinishGridEdits() override {
        w_.parms_->FinishEdits();
        p_.FinishGridEdits();
    }
    void MenusChanged() override {
        w_.ApplyMenus();
        p_.MenusChanged();
    }
    bool RunWork(const std::string& title, const Progress&, const Work& work) override {
        return w_.RunWork(title, work, WorkPlace::OffThread);
    }
    bool RunWorkHere(const std::string& title, const Progress&, const Work& work) override {
        return w_.RunWork(title, work, WorkPlace::Here);
    }

private:
    MainWindow& w_;
    Ui& p_;
};

MainWindow::MainWindow(Folders folders, Ui* prompts,
                       std::unique_ptr<statistics::StatisticsServer> server)
    : prompts_(prompts), server_(std::move(server)), useR_(server_ != nullptr) {
    if (!server_) {
        // A server that is never connected: the commands that need R say so.
        server_ = std::make_unique<statistics::RStatisticsServer>();
    }
    ws_.folders = std::move(folders);
    if (prompts_ == nullptr) {
        // Chant and GABC dialogs open first in the bundled samples, parameter dialogs in
        // the program's folder; afterwards where the user last took such a file.
        const std::string program = ws_.folders.ProgramFolder;
        const std::string samples = (std::filesystem::path(program) / "samples").string();
        ownPrompts_ =
            std::make_unique<QtUi>(this, &printer_,
                                   DialogFolders({{corpus::kChantFileFilter, samples},
                                                  {corpus::kGabcFilter, samples},
                                                  {commands::kParameterOpenFilter, program},
                                                  {commands::kParameterSaveFilter, program}}));
        prompts_ = ownPrompts_.get();
    }
    windowUi_ = std::make_unique<WindowUi>(*this, *prompts_);

    setObjectName("mdiform1");
    setAcceptDrops(true);
    setWindowTitle("Tesselo");

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    panel_ = new SettingsPanel(central);
    panel_->Restore();
    column->addWidget(panel_);
    // The chant list and the child windows share the space below the panel; the
    // user can widen the list.
    split_ = new QSplitter(Qt::Horizontal, central);
    split_->setObjectName("ChantListSplit");
    split_->setChildrenCollapsible(false);
    // The chant list with its filter box above it.
    auto* listColumn = new QWidget(split_);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    chantFilterBox_ = new QLineEdit(listColumn);
    chantFilterBox_->setObjectName("ChantFilter");
    chantFilterBox_->setPlaceholderText("Filter chants");
    chantFilterBox_->setClearButtonEnabled(true);
    listLayout->addWidget(chantFilterBox_);
    chantList_ = new QTableView(listColumn);
    listLayout->addWidget(chantList_, 1);
    chantFilter_ = new ChantListFilter(this);
    chantList_->setModel(chantFilter_);
    connect(chantFilterBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        chantFilter_->SetFilterText(text);
        UpdateStatus();
    });
    chantList_->setObjectName("DataGrid1");
    chantList_->setMinimumWidth(TwipsToPixels(1080));
    chantList_->setSortingEnabled(true);
    chantList_->sortByColumn(-1, Qt::AscendingOrder);  // corpus order until a header is clicked
    chantList_->setWordWrap(false);
    chantList_->setTextElideMode(Qt::ElideMiddle);
    chantList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    chantList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    chantList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chantList_->horizontalHeader()->setStretchLastSection(true);
    split_->addWidget(listColumn);
    mdi_ = new QMdiArea(split_);
    mdi_->setObjectName("ClientArea");
    mdi_->setBackground(palette().brush(QPalette::Dark));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    split_->addWidget(mdi_);
    split_->setStretchFactor(1, 1);
    column->addWidget(split_, 1);
    setCentralWidget(central);
    PlaceWindow();
    parms_ = std::make_unique<parameters::ParametersWindowHost>(
        *mdi_, parameters::GridTables{ws_.parameters, ws_.catalogue, ws_.corpus});
    picture2_ = new notation::ui::CanvasStrip(7932, 852);
    panel_->SetPatternStrip(picture2_);
    report_ = new notation::ui::ChantWindow();
    notation::ui::AddCanvasSubWindow(*mdi_, report_);
    report_->AttachHighlighting(ws_.chantWindow);
    // A resize or zoom draws the chants shown again at the new width, except while a
    // command runs (the window is drawn again when it ends).
    report_->hooks.canRedraw = [this] {
        return !busy_ && !workRunning_ && commands::CanRedrawChantWindow(ws_);
    };
    report_->hooks.redraw = [this] { commands::RedrawChantWindow(ws_, *report_); };
    RememberZoom(*report_, QStringLiteral("report"));

    BuildMenus();
    ApplyMenus();
    BuildStatusBar();
}

MainWindow::~MainWindow() { Shutdown(); }

void MainWindow::PlaceWindow() {
    // The layout in twips is the first layout at 96 dpi; the window then grows to fit
    // the screen, and afterwards opens as the user left it.
    const QSize initial(TwipsToPixels(9510), TwipsToPixels(6570));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect placed = FirstPlacement(initial, screen ? screen->availableGeometry() : QRect());
    // The chant list takes a share of a wide window, so that its names and modes show.
    const int listWidth = std::max(TwipsToPixels(2160), placed.width() / 4);
    resize(placed.size());
    move(placed.topLeft());
    split_->setSizes({listWidth, std::max(1, placed.width() - listWidth)});
    RestoreWindow(*this, *split_);
}

Ui& MainWindow::ui() { return *windowUi_; }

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

    windowMenu_ = topMenu("MNuWindow", "&Window");
    connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::FillWindowMenu);

    QMenu* help = topMenu("MnuHelp", "&Help");
    AddItem(help, "MnuHelpContents", "&Contents", true, &MainWindow::MnuHelp_Click);
    AddItem(help, "MnuAbout", "&About", true, &MainWindow::MnuAbout_Click);

    // The usual shortcuts of desktop programs, the same on every platform theme.
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"MnuOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"MnuPrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"MnuExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"MnuHelpContents", QKeySequence(Qt::Key_F1)},
        {"MnuSearchPatt", QKeySequence(Qt::CTRL | Qt::Key_F)}};
    for (const auto& [name, key] : shortcuts) {
        Action(name)->setShortcut(key);
    }
}

QAction* MainWindow::Action(const std::string& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::ApplyMenus() {
    const MenuState& m = ws_.menus;
    const bool free = !busy_;
    Action("MnuFile")->setEnabled(m.File && free);
    Action("MnuChant")->setEnabled(m.Chant && free);
    Action("MnuAnalysis")->setEnabled(m.Analysis && free);
    Action("MnuFind")->setEnabled(m.Find && free);
    Action("MnuParameters")->setEnabled(m.Parameters && free);
    Action("MnuHelp")->setEnabled(m.Help && free);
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
    windowMenu_->clear();
    const auto windows = mdi_->subWindowList();
    for (QMdiSubWindow* sub : windows) {
        if (!sub->isVisible()) {
            continue;
        }
        QAction* a = windowMenu_->addAction(
            sub->windowTitle().isEmpty() ? sub->widget()->objectName() : sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    }
}

PanelSettings MainWindow::Settings() const {
    PanelSettings s = panel_->Snapshot();
    if (chantList_->selectionModel() != nullptr) {
        s.selectedRows = SelectedChantRows(*chantList_->selectionModel(), *chantFilter_);
    }
    return s;
}

template <typename F>
void MainWindow::Command(F&& f) {
    parms_->FinishEdits();
    try {
        f();
    } catch (const std::exception& e) {
        // A command that fails where none of its steps expected it ends with a message;
        // the busy state has been left on the way out and the program goes on.
        ui().Message(std::string("The command could not be completed: ") + e.what());
    }
    QDir::setCurrent(QString::fromStdString(ws_.folders.ProgramFolder));
    ApplyMenus();
    UpdateStatus();
    // The chant window shows the chants it holds at the zoom of their view, as wide as
    // it is, whichever command drew them.
    if (!ws_.chantWindow.Shown.Chants.empty()) {
        report_->SetStaffView(ws_.chantWindow.Shown.OnStaff);
    }
    report_->Reflow();
}

void MainWindow::BuildStatusBar() {
    chantsStatus_ = new QLabel(this);
    chantsStatus_->setObjectName("ChantsStatus");
    fileStatus_ = new QLabel(this);
    fileStatus_->setObjectName("FileStatus");
    metricStatus_ = new QLabel(this);
    metricStatus_->setObjectName("MetricStatus");
    statusBar()->addPermanentWidget(fileStatus_);
    statusBar()->addPermanentWidget(chantsStatus_);
    statusBar()->addPermanentWidget(metricStatus_);
    for (QRadioButton* option : {panel_->Subseq, panel_->Align_all, panel_->FreeEnd, panel_->Chant,
                                 panel_->Verse, panel_->Phrase}) {
        connect(option, &QRadioButton::toggled, this, [this] { UpdateStatus(); });
    }
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    const PanelSettings s = Settings();
    chantsStatus_->setText(
        QString::fromStdString(ChantsStatus(ws_.corpus, static_cast<int>(s.selectedRows.size()))));
    metricStatus_->setText(QString::fromStdString(MetricStatus(s)));
}

void MainWindow::ShowResult(const std::string& result) {
    statusBar()->showMessage(QString::fromStdString(result));
}

void MainWindow::BeginBusy() {
    busy_ = true;
    ApplyMenus();
    panel_->SetMetricEnabled(false);
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        sub->setCursor(Qt::WaitCursor);
    }
    parms_->Load();
    parms_->Show();
    parms_->SetBusy(true);
    setCursor(Qt::WaitCursor);
}

void MainWindow::EndBusy() {
    busy_ = false;
    // Leaving the busy state enables all six menus, whatever they were before.
    ws_.menus.File = ws_.menus.Chant = ws_.menus.Analysis = ws_.menus.Find = true;
    ws_.menus.Parameters = ws_.menus.Help = true;
    ApplyMenus();
    panel_->SetMetricEnabled(true);
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        sub->unsetCursor();
    }
    parms_->SetBusy(false);
    unsetCursor();
    show();
    raise();
    activateWindow();
    // The chant window was perhaps resized while the command ran.
    report_->ReflowSoon();
}

bool MainWindow::RunWork(const std::string& title, const Ui::Work& work, WorkPlace place) {
    // A command that has a progress window (Request) shows this part there too.
    std::unique_ptr<ProgressWindow> own;
    if (progressWindow_ == nullptr) {
        own = std::make_unique<ProgressWindow>(this, QString::fromStdString(title));
        progressWindow_ = own.get();
    }
    // The menus are out of reach while the work runs, also for commands that do not
    // enter the busy state (Open).
    struct Running {
        MainWindow& w;
        bool own;
        bool menus;
        ~Running() {
            w.workRunning_ = false;
            // Enabling the bar enables its menus too: their own states are put back.
            w.menuBar()->setEnabled(menus);
            w.ApplyMenus();
            if (own) {
                w.progressWindow_ = nullptr;
            }
        }
    } running{*this, own != nullptr, menuBar()->isEnabled()};
    menuBar()->setEnabled(false);
    if (place == WorkPlace::Here) {
        work(progressWindow_->ForCommand());
    } else {
        workRunning_ = true;
        RunOffWindowThread(*progressWindow_, work);
    }
    workCancelled_ = progressWindow_->WasCancelled();
    return !workCancelled_;
}

void MainWindow::MnuWCascade_Click() {
    // Cascades the visible child windows, each one title bar below and to the right of
    // the one behind it. Qt's own cascade would also resize the windows the user can
    // resize; here every window keeps the size it has.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, mdi_) + 4;
    int k = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isVisible() && !sub->isMaximized() && !sub->isMinimized()) {
            sub->move(k * step, k * step);
            sub->raise();
            ++k;
        }
    }
    if (QMdiSubWindow* active = mdi_->activeSubWindow()) {
        active->hide();
        active->show();
    }
}

bool MainWindow::Startup() {
    QDir::setCurrent(QString::fromStdString(ws_.folders.ProgramFolder));
    if (!corpus::LoadNeumeCatalogue(ws_.catalogue, ws_.folders, ui())) {
        return false;
    }
    notation::qt::LoadNeumeFonts(ws_.folders.ProgramFolder);
    QDir::setCurrent(QString::fromStdString(ws_.folders.ProgramFolder));
    WriteLog(ws_.folders, ws_.folders.ProgramFolder);
    commands::LoadParameterFile(ws_, ui(), parameters::kDefaultParameterFile);
    ws_.chantWindow.DisplayedNeumes.clear();
    if (useR_) {
        statistics::OpenStatisticsServer(*server_, ws_.folders, ui());
    }
    ws_.menus.File = ws_.menus.Parameters = ws_.menus.Help = true;
    ApplyMenus();
    CreateReportWindows();
    return true;
}

void MainWindow::CreateReportWindows() {
    for (auto& window : reports_) {
        window = new notation::ui::TextReportWindow();
        RememberZoom(*window, QStringLiteral("report1"));  // first: the window's size follows
        notation::ui::AddCanvasSubWindow(*mdi_, window);
        // A click on a match or a cluster member opens its chant.
        connect(
            window, &notation::ui::CanvasWindow::linkClicked, this,
            [this](const notation::ReportLink& link) {
                if (busy_ || progressWindow_ != nullptr) {
                    return;
                }
                Command([this, &link] { commands::OpenLinkedChant(ws_, ui(), link, *report_); });
            });
    }
    const std::pair<const char*, analysis::ClusterPlot> plots[] = {
        {"DendrogramWindow", analysis::ClusterPlot::Dendrogram},
        {"HeatMapWindow", analysis::ClusterPlot::HeatMap}};
    for (std::size_t i = 0; i < plots_.size(); ++i) {
        auto* window = new analysis::ui::PlotWindow(
            plots[i].first, QString::fromStdString(commands::PlotCaption(plots[i].second)));
        analysis::ui::AddPlotSubWindow(*mdi_, window);
        connect(window, &analysis::ui::PlotWindow::printRequested, this,
                [this, window] { Command([this, window] { PrintPlot(*window); }); });
        plots_[i] = window;
    }
}

void MainWindow::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    if (useR_) {
        statistics::CloseStatisticsServer(*server_, ws_.folders, ui());
    }
}

void MainWindow::BindChantList() {
    // A new data source drops the old row selection, as a rebound grid does.
    auto* old = chantFilter_->sourceModel();
    chantList_->clearSelection();
    chantFilter_->setSourceModel(new ChantListColumns(ws_.chantList, ws_.corpus, chantFilter_));
    delete old;
    // The name takes the room that the mode and the office part leave.
    QHeaderView* header = chantList_->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < chantFilter_->columnCount(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    chantList_->clearSelection();
    if (!selectionWatched_) {
        connect(chantList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { UpdateStatus(); });
        selectionWatched_ = true;
    }
}

void MainWindow::MnuOpen_Click() {
    Command([this] {
        commands::Open(ws_, ui());
        BindChantList();
    });
}

void MainWindow::MnuOpenSort_Click() {
    Command([this] {
        commands::OpenSorted(ws_, ui(), *server_);
        BindChantList();
    });
}

void MainWindow::ChantFilesChosen(const std::string& filter,
                                  const std::vector<std::string>& files) {
    if (filter != corpus::kChantFileFilter && filter != corpus::kGabcFilter) {
        return;
    }
    if (!files.empty()) {
        ShowCurrentFile(files.size() == 1 ? QString::fromStdString(files.front())
                                          : QString("%1 files").arg(files.size()));
    }
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        RecentFiles().Add(QString::fromStdString(*file));
    }
}

void MainWindow::ShowCurrentFile(const QString& file) {
    const QFileInfo info(file);
    fileStatus_->setText(info.exists() ? info.fileName() : file);
    fileStatus_->setToolTip(file);
}

void MainWindow::FillRecentMenu() {
    recentMenu_->clear();
    const QStringList files = RecentFiles().List();
    if (files.isEmpty()) {
        recentMenu_->addAction("(none)")->setEnabled(false);
        return;
    }
    for (const QString& file : files) {
        QAction* a = recentMenu_->addAction(QFileInfo(file).fileName());
        a->setToolTip(file);
        a->setStatusTip(file);
        connect(a, &QAction::triggered, this, [this, file] { OpenGivenFiles({file}); });
    }
}

void MainWindow::OpenGivenFiles(const QStringList& files) {
    Command([&] {
        std::vector<std::string> paths;
        for (const QString& file : files) {
            if (!QFileInfo(file).isFile()) {
                RecentFiles().Remove(file);
                ui().Message("The file " + file.toStdString() + " no longer exists.");
                continue;
            }
            RecentFiles().Add(file);
            paths.push_back(file.toStdString());
        }
        if (paths.empty()) {
            return;
        }
        commands::OpenGivenFiles(ws_, ui(), paths);
        BindChantList();
        ShowCurrentFile(paths.size() == 1 ? QString::fromStdString(paths.front())
                                          : QString("%1 files").arg(paths.size()));
    });
}

// Chant and GABC files dropped on the window are opened as a recent file is.
static QStringList DroppedChantFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!path.isEmpty() && (suffix == "cht" || suffix == "gabc")) {
            files << path;
        }
    }
    return files;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && !DroppedChantFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedChantFiles(event->mimeData());
    if (busy_ || files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    OpenGivenFiles(files);
}

void MainWindow::MnuImportGabc_Click() {
    Command([this] {
        commands::ImportGabc(ws_, ui());
        BindChantList();
    });
}

void MainWindow::MnuImportVolpiano_Click() {
    Command([this] {
        commands::ImportVolpiano(ws_, ui());
        BindChantList();
    });
}

void MainWindow::MnuExportSel_Click() {
    Command([this] { commands::ExportSelectedChants(ws_, ui(), Settings()); });
}

void MainWindow::MnuSaveReportCsv_Click() {
    // The table of the report window in front: a cluster report, else the matches.
    const QMdiSubWindow* active = mdi_->activeSubWindow();
    const QWidget* front = active != nullptr ? active->widget() : nullptr;
    const commands::ReportTable table =
        front != nullptr && front == reports_[1]   ? commands::ReportTable::AllClusters
        : front != nullptr && front == reports_[2] ? commands::ReportTable::RepresentativeClusters
                                                   : commands::ReportTable::Matches;
    Command([this, table] { commands::SaveReportCsv(ws_, ui(), table); });
}

template <typename F>
void MainWindow::Print(F&& print) {
    // Without a printer (and without a file chosen in Print setup) the job goes to a
    // PDF in the documents folder, and the user is told where.
    const bool toDefaultFile =
        printer_.outputFileName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty();
    QString defaultFile;
    if (toDefaultFile) {
        const QDir documents(QString::fromStdString(ws_.folders.DocumentsFolder));
        defaultFile = documents.filePath("Tesselo print.pdf");
        for (int n = 2; QFileInfo::exists(defaultFile); ++n) {
            defaultFile = documents.filePath("Tesselo print " + QString::number(n) + ".pdf");
        }
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(defaultFile);
    }
    // The file of the first job is read when that job begins: PrintAnalysis shows the
    // print dialog first, and the later jobs are named after the file chosen there.
    QString file = printer_.outputFileName();
    int job = 0;
    bool refused = false;
    std::vector<std::string> failures;
    std::unique_ptr<notation::qt::PdfFile> pdf;
    std::unique_ptr<notation::Canvas> canvas;
    // A job that a cancel in the progress window cut short (the last one begun) is
    // dropped: its PDF is not written and a printer's job is aborted.
    workCancelled_ = false;
    auto endJob = [&] {
        const bool cancelled = workCancelled_;
        const auto* printer = dynamic_cast<notation::qt::PrinterCanvas*>(canvas.get());
        const bool printed = !cancelled && printer != nullptr && printer->Ok();
        if (cancelled && !pdf && canvas) {
            printer_.abort();
        }
        canvas.reset();
        if (pdf) {
            if (!pdf->Save(printed) && !cancelled) {
                failures.push_back(pdf->Failure());
            }
            pdf.reset();
        } else if (job > 0 && !printed && !cancelled) {
            refused = true;
        }
    };
    auto nextJob = [&]() -> notation::Canvas& {
        endJob();
        if (++job == 1) {
            file = printer_.outputFileName();
        }
        if (file.isEmpty()) {
            canvas = std::make_unique<notation::qt::PrinterCanvas>(printer_);
            return *canvas;
        }
        QString name = file;
        if (job > 1) {
            const QFileInfo info(file);
            name = info.dir().filePath(info.completeBaseName() + "-" + QString::number(job) + "." +
                                       info.suffix());
        }
        // A file is written through a checked PDF writer with the printer's page
        // layout, so a full disk leaves no partial file and is reported.
        pdf = std::make_unique<notation::qt::PdfFile>(name.toStdString(),
                                                      printer_.docName().toStdString());
        if (pdf->Open(printer_.pageLayout(), printer_.resolution())) {
            canvas = std::make_unique<notation::qt::PrinterCanvas>(*pdf->Writer());
        } else {
            canvas = std::make_unique<notation::RecordingCanvas>(
                notation::RecordingCanvas::Kind::Printer, notation::kPdfPrintableWidth,
                notation::kPdfPrintableHeight);
        }
        return *canvas;
    };
    print(nextJob);
    endJob();
    printer_.setOutputFileName(toDefaultFile && file == defaultFile ? QString() : file);
    if (!failures.empty()) {
        std::string text = "The print could not be saved:";
        for (const std::string& f : failures) {
            text += "\n" + f;
        }
        ui().Message(text + ".");
    } else if (toDefaultFile && file == defaultFile && job > 0 && QFileInfo::exists(defaultFile)) {
        ui().Message("No printer is set up, so the print went to " + file.toStdString() +
                     (job > 1 ? " (and the files numbered after it)" : "") + ".");
    }
    if (refused) {
        ui().Message("The printer " + printer_.printerName().toStdString() +
                     " could not print. Choose another printer, or print to a file, with File > "
                     "Print setup.");
    }
}

void MainWindow::MnuDisplay_Click() {
    Command([this] {
        report_->SetStaffView(false);
        report_->FitCanvas();
        commands::DisplayChant(ws_, ui(), Settings(), *report_);
    });
}
void MainWindow::MnuDisplaySel_Click() {
    Command([this] {
        report_->SetStaffView(false);
        report_->FitCanvas();
        commands::DisplaySelectedChants(ws_, ui(), Settings(), *report_);
    });
}
void MainWindow::MnuPrint_Click() {
    Command([this] {
        Print([this](const auto& job) { commands::PrintChant(ws_, ui(), Settings(), job()); });
    });
}
void MainWindow::MnuPrintSel_Click() {
    Command([this] {
        Print([this](const auto& job) {
            commands::PrintSelectedChants(ws_, ui(), Settings(), job());
        });
    });
}

void MainWindow::MnuDisplayStaff_Click() {
    Command([this] {
        report_->SetStaffView(true);
        report_->FitCanvas();
        commands::DisplayChantOnStaff(ws_, ui(), Settings(), *report_);
    });
}
void MainWindow::MnuDisplaySelStaff_Click() {
    Command([this] {
        report_->SetStaffView(true);
        report_->FitCanvas();
        commands::DisplaySelectedChantsOnStaff(ws_, ui(), Settings(), *report_);
    });
}
void MainWindow::MnuPrintStaff_Click() {
    Command([this] {
        Print(
            [this](const auto& job) { commands::PrintChantOnStaff(ws_, ui(), Settings(), job()); });
    });
}
void MainWindow::MnuPrintSelStaff_Click() {
    Command([this] {
        Print([this](const auto& job) {
            commands::PrintSelectedChantsOnStaff(ws_, ui(), Settings(), job());
        });
    });
}

void MainWindow::MnuRequest_Click() {
    Command([this] {
        // A window with what the analysis is doing and a Cancel button; a cancel leaves
        // the tables of the last analysis as they were.
        ProgressWindow progress(this, "Request");
        progressWindow_ = &progress;
        // The window goes with the command, also when the command fails.
        const struct Gone {
            ProgressWindow*& window;
            ~Gone() { window = nullptr; }
        } gone{progressWindow_};
        commands::AnalysisRun run;
        run.progress = progress.ForCommand();
        const commands::AnalysisOutcome outcome = commands::Request(
            ws_, ui(), *server_, Settings(), {*reports_[0], *reports_[1], *reports_[2]}, run);
        ShowResult(outcome.cancelled ? std::string("the analysis was cancelled")
                                     : AnalysisStatus(ws_.analysis));
        if (!outcome.cancelled) {
            RedrawPlots();
        }
    });
}

void MainWindow::RedrawPlots() {
    const analysis::ClusterPlot kinds[] = {analysis::ClusterPlot::Dendrogram,
                                           analysis::ClusterPlot::HeatMap};
    for (std::size_t i = 0; i < plots_.size(); ++i) {
        QWidget* frame = plots_[i]->parentWidget();
        if (frame == nullptr || !frame->isVisible()) {
            continue;
        }
        if (analysis::HasClusterPlots(ws_.analysis)) {
            commands::ShowClusterPlot(ws_, ui(), *server_, kinds[i], *plots_[i]);
        } else {
            frame->hide();
        }
    }
}

void MainWindow::MnuPrintAnalysis_Click() {
    Command([this] {
        Print([this](const auto& job) { commands::PrintAnalysis(ws_, ui(), Settings(), job); });
    });
}

void MainWindow::MnuDendrogram_Click() {
    Command([this] {
        commands::ShowClusterPlot(ws_, ui(), *server_, analysis::ClusterPlot::Dendrogram,
                                  *plots_[0]);
    });
}
void MainWindow::MnuHeatMap_Click() {
    Command([this] {
        commands::ShowClusterPlot(ws_, ui(), *server_, analysis::ClusterPlot::HeatMap, *plots_[1]);
    });
}
void MainWindow::PrintPlot(const analysis::ui::PlotWindow& window) {
    if (window.PictureBytes().empty()) {
        return;
    }
    Print([&](const auto& job) {
        commands::PrintPicture(window.PictureBytes(), window.Picture().width(),
                               window.Picture().height(), job());
    });
}

void MainWindow::MnuReadPattern_Click() {
    Command([this] { commands::ReadSearchPattern(ws_, ui(), picture2_->Canvas()); });
}
void MainWindow::MnuEntSearchPatt_Click() {
    Command([this] {
        {
            search::ui::MatchWindow match(ws_.catalogue, ws_.search, ui(), this);
            RememberZoom(match, QStringLiteral("match"));
            match.exec();
        }
        commands::FinishEnterSearchPattern(ws_, ui(), picture2_->Canvas());
    });
}
void MainWindow::MnuSearchPatt_Click() {
    Command([this] {
        commands::SearchSelectedChants(ws_, ui(), Settings(), *reports_[3]);
        if (ws_.search.PatternDefined) {
            ShowResult(SearchStatus(ws_.search));
        }
    });
}
void MainWindow::MnuPrintMatches_Click() {
    Command(
        [this] { Print([this](const auto& job) { commands::PrintMatches(ws_, ui(), job()); }); });
}

void MainWindow::MnuOpenParms_Click() {
    Command([this] { commands::OpenParameters(ws_, ui()); });
}
void MainWindow::MnuSaveParms_Click() {
    Command([this] { commands::SaveParameters(ws_, ui()); });
}
void MainWindow::MnuSaveParmsAs_Click() {
    Command([this] { commands::SaveParametersAs(ws_, ui()); });
}
void MainWindow::MnuCalcNbr_Click() {
    Command([this] { commands::DeriveFromNoteNumbers(ws_, ui()); });
}
void MainWindow::MnuCalculate_Click() {
    Command([this] { commands::DeriveFromInsertionCosts(ws_, ui()); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While a command runs (its progress window lets events through) the window stays.
    if (busy_ || progressWindow_ != nullptr) {
        event->ignore();
        return;
    }
    if (!shutDown_) {
        bool leave = false;
        Command([this, &leave] { leave = commands::ConfirmExit(ws_, ui()); });
        if (!leave) {
            event->ignore();
            return;
        }
    }
    RememberWindow(*this, *split_);
    panel_->Remember();
    Shutdown();
    event->accept();
}

void MainWindow::MnuPrtSet_Click() {
    ui().PrinterSetup();
    QDir::setCurrent(QString::fromStdString(ws_.folders.ProgramFolder));
}

void MainWindow::MnuExit_Click() { close(); }

void MainWindow::MnuShowParms_Click() {
    parms_->Show();
    MnuWCascade_Click();
}

void MainWindow::MnuHelp_Click() {
    const QDir program(QString::fromStdString(ws_.folders.ProgramFolder));
    const QString chm = program.filePath("chant.chm");
    if (QFileInfo::exists(chm) && QDesktopServices::openUrl(QUrl::fromLocalFile(chm))) {
        return;
    }
    const QString html = program.filePath("help/index.html");
    if (!QFileInfo::exists(html)) {
        ui().Message("The help could not be opened: neither " + chm.toStdString() + " nor " +
                     html.toStdString() + " is there.");
        return;
    }
    // A desktop launcher reports success as soon as it starts, even when no browser is
    // there to show the page; xdg-open's failure comes with its exit status. Either way
    // the help is then shown in a window of the program.
    auto showHere = [this, html] { (new HelpWindow(html, this))->show(); };
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(html))) {
            showHere();
        }
        return;
    }
    // Without a parent: closing the window must not end a browser that xdg-open runs
    // in the foreground. Its output is not kept.
    auto* process = new QProcess();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [process, showHere](int code, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || code != 0) {
                    showHere();
                }
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, this,
            [process, showHere](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    showHere();
                    process->deleteLater();
                }
            });
    process->start(opener, {QUrl::fromLocalFile(html).toString()});
}

void MainWindow::MnuAbout_Click() { ui().Message(AboutText().toStdString(), "About Tesselo"); }

}  // namespace tesselo::shell
