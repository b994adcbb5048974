#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <memory>
#include <vector>

#include "analysis/ui/plot_window.h"
#include "commands/analysis_commands.h"
#include "commands/chant_commands.h"
#include "commands/plot_commands.h"
#include "commands/search_commands.h"
#include "notation/qt/pdf_file.h"
#include "notation/qt/printer_canvas.h"
#include "notation/recording_canvas.h"
#include "shell/main_window.h"
#include "shell/main_window_command.h"

namespace tesselo::shell {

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

void MainWindow::MnuPrtSet_Click() {
    ui().PrinterSetup();
    QDir::setCurrent(QString::fromStdString(ws_.folders.ProgramFolder));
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

void MainWindow::MnuPrintAnalysis_Click() {
    Command([this] {
        Print([this](const auto& job) { commands::PrintAnalysis(ws_, ui(), Settings(), job); });
    });
}

void MainWindow::MnuPrintMatches_Click() {
    Command(
        [this] { Print([this](const auto& job) { commands::PrintMatches(ws_, ui(), job()); }); });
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

}  // namespace tesselo::shell
