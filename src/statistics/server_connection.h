#pragma once

#include <string>

#include "common/folders.h"
#include "common/ui.h"
#include "statistics/statistics_server.h"

namespace tesselo::statistics {

// The R variable that carries a file name into one R call. A name is always passed as
// a value, never written into R source, so any folder name works and none can run code.
inline constexpr const char* kFileVariable = ".tesselo_file";

// The working-directory command as the log shows it: "setwd('" + folder + "')" with
// every backslash doubled.
std::string SetwdCommandText(const std::string& folder);

// What a workspace image written by SaveServerWorkspace is for.
enum class ImageUse {
    Final,
    // The next save into the same folder continues it: inside Tesselo, as long as the
    // file stays as written and nothing of it is unbound, that save appends only what was
    // bound since (the clustering's result after its inputs) instead of writing the
    // large score matrix again.
    Continued,
};

// Logs the working-directory command for `folder`, then saves R's workspace as
// `folder`/.RData, uncompressed, in R's native binary form (load() reads it as any
// image), and keeps what it wrote in server.lastSave. R's working folder, which is
// the process's current folder, is never changed, so relative paths given to the
// program keep meaning what they meant when it started. False when R failed; the
// reason is in server.LastErrorText().
bool SaveServerWorkspace(StatisticsServer& server, const Folders& folders,
                         const std::string& folder, ImageUse use = ImageUse::Final);

// Start-up: connects to R, logs "app" + ProgramFolder, makes every later save.image
// uncompressed (a workspace of a large analysis saves in seconds, not minutes), sources
// cluslis.r from the ProgramFolder and loads the cluster and fastcluster packages. On a failure
// the server's error is shown titled "R Server Error init" and the later steps are
// skipped. True when every step succeeded.
bool OpenStatisticsServer(StatisticsServer& server, const Folders& folders, Ui& ui);

// Shutdown: saves the workspace into the DocumentsFolder (unless the last save wrote
// that file and nothing has reached R or the file since), closes
// R's graphics devices, logging "after setwd", "after save" and "after graph off", and
// disconnects. A failure shows the server's error titled "R Server Error close" and
// skips the remaining R steps; the connection is ended in any case, so a second call
// (from Exit and then the window's close event) finds nothing to close and does nothing.
// True when every step succeeded.
bool CloseStatisticsServer(StatisticsServer& server, const Folders& folders, Ui& ui);

// Empties R's workspace and gives its memory back: for a command-line run whose
// workspace is saved and that has no more use for R, so that the score matrix of a large
// analysis is not held while the results are printed. Connects for the call when the
// server is not connected, and leaves the connection as it was. True when R did it.
bool EmptyServerWorkspace(StatisticsServer& server);

}  // namespace tesselo::statistics
