#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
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
#include "commands/parameter_commands.h"
#include "commands/plot_commands.h"
#include "commands/report_link_commands.h"
#include "commands/search_commands.h"
#include "common/log.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"
#include "notation/qt/neume_fonts.h"
#include "notation/ui/canvas_strip.h"
#include "notation/ui/canvas_window.h"
#include "notation/ui/chant_window.h"
#include "notation/ui/text_report_window.h"
#include "parameters/melodic_weights.h"
#include "parameters/parameter_file.h"
#include "parameters/ui/parameters_window.h"
#include "search/ui/match_window.h"
#include "shell/canvas_zoom_memory.h"
#include "shell/chant_list_filter.h"
#include "shell/help_window.h"
#include "shell/main_window_command.h"
#include "shell/main_window_ui.h"
#include "shell/progress_window.h"
#include "shell/qt_ui.h"
#include "shell/settings_panel.h"
#include "shell/status_summary.h"
#include "shell/twips.h"
#include "shell/window_memory.h"
#include "shell/work_thread.h"
#include "statistics/r_statistics_server.h"
#include "statistics/server_connection.h"

namespace tesselo::shell {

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
        *mdi_, parameters::GridTables{ws_.parameters, ws_.catalogue, ws_.corpus, ws_.melody},
        parameters::MelodyActions{
            [this] { Command([this] { commands::OpenMelodicWeights(ws_, ui()); }); },
            [this] { Command([this] { commands::SaveMelodicWeights(ws_, ui()); }); },
            [this] { Command([this] { commands::SaveMelodicWeightsAs(ws_, ui()); }); },
            [this] { Command([this] { commands::RestoreMelodicWeights(ws_, ui()); }); }});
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

PanelSettings MainWindow::Settings() const {
    PanelSettings s = panel_->Snapshot();
    if (chantList_->selectionModel() != nullptr) {
        s.selectedRows = SelectedChantRows(*chantList_->selectionModel(), *chantFilter_);
    }
    return s;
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
                                 panel_->Verse, panel_->Phrase, panel_->Melody}) {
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
    commands::LoadMelodicWeights(ws_, ui(), parameters::kDefaultMelodicWeightsFile,
                                 commands::WeightsLoad::AtStartup);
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
