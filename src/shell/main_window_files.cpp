/*
 * Loads chants into the workspace from dialogs, the recent list and files dropped on the window,
 * and writes selected chants and report tables out. The work runs inside Command, which finishes
 * grid edits first, turns an exception into a message and refreshes menus and status afterwards. A
 * load is followed by BindChantList, because the list reads ws_.chantList and ws_.corpus through a
 * model that is replaced whole. Drops and recent files meet in OpenGivenFiles.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QUrl>

#include "commands/export_commands.h"
#include "commands/file_commands.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"
#include "notation/ui/text_report_window.h"
#include "shell/chant_list_filter.h"
#include "shell/main_window.h"
#include "shell/main_window_command.h"
#include "shell/recent_files.h"

namespace tesselo::shell {

void MainWindow::BindChantList() {
    // A new data source drops the old row selection, as a rebound grid does.
    auto* old = chantFilter_->sourceModel();
    chantList_->clearSelection();
    chantFilter_->setSourceModel(new ChantListColumns(ws_.chantList, ws_.corpus, chantFilter_));
    // The old model is freed only once the filter points at the new one. Deleting null, when there
    // was none, does nothing.
    delete old;
    // The name takes the room that the mode and the office part leave.
    QHeaderView* header = chantList_->horizontalHeader();
    header->setStretchLastSection(false);
    // The mode of a single column can be set only when that column exists, hence after the model
    // is in place.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < chantFilter_->columnCount(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    chantList_->clearSelection();
    // Binding is repeated after each load, but the connection must be made once: a second one
    // would run UpdateStatus twice for each selection change.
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
    // Going backwards makes the first file the last one added: for a, b, c the calls are c, b, a.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        RecentFiles().Add(QString::fromStdString(*file));
    }
}

void MainWindow::ShowCurrentFile(const QString& file) {
    const QFileInfo info(file);
    // Callers also pass a text such as "3 files", which normally names no existing file and is
    // then shown unchanged. An existing path is shortened to its file name.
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
            // This leaves only the lambda: Command still refreshes the menus and the status, while
            // the chant list keeps its model and selection.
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
        // toLocalFile gives an empty path for a URL that is not a local file. The suffix was
        // lowered, so A.CHT counts too. Other files in a mixed drop are left out without a
        // message.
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
    // busy_ is tested again because it can change between the drag's entry and the drop.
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
    // The null test on front matters: entries of reports_ start as null, so with no active window
    // a null front would equal an unset reports_[1] and pick AllClusters. Windows 0 and 3 give
    // Matches, as does any other child window.
    const commands::ReportTable table =
        front != nullptr && front == reports_[1]   ? commands::ReportTable::AllClusters
        : front != nullptr && front == reports_[2] ? commands::ReportTable::RepresentativeClusters
                                                   : commands::ReportTable::Matches;
    Command([this, table] { commands::SaveReportCsv(ws_, ui(), table); });
}

}  // namespace tesselo::shell
