// tesselo: the desktop program.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "shell/main_window.h"
#include "shell/script_driver.h"
#include "statistics/r_statistics_server.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tesselo");

    tesselo::Folders folders;
    folders.ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    QDir().mkpath(documents);
    folders.DocumentsFolder = QDir::toNativeSeparators(documents).toStdString();

    tesselo::shell::MainWindow window(folders, nullptr, tesselo::statistics::MakeEmbeddedR());
    if (!window.Startup()) {
        return 1;
    }
    window.show();
    // A script that drives the window, for screenshots (tools/screenshots).
    if (const QString script = qEnvironmentVariable("TESSELO_SCRIPT"); !script.isEmpty()) {
        tesselo::shell::RunScript(window, script);
    }
    return QApplication::exec();
}
