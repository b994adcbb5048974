#include "statistics/server_connection.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "common/log.h"

namespace tesselo::statistics {

namespace {

constexpr const char* kInitTitle = "R Server Error init";
constexpr const char* kCloseTitle = "R Server Error close";

bool ShowFailure(StatisticsServer& server, Ui& ui, const char* title) {
    ui.Message(server.LastErrorText(), title);
    return false;
}

}  // namespace

std::string SetwdCommandText(const std::string& folder) {
    std::string text = "setwd('";
    for (const char c : folder) {
        text += c;
        if (c == '\\') {
            text += '\\';
        }
    }
    return text + "')";
}

namespace {

// Runs `statement` with kFileVariable bound to `file`; the variable is gone before the
// statement runs, so that a saved workspace does not hold it.
bool WithFile(StatisticsServer& server, const std::string& file, const std::string& statement) {
    return server.Assign(kFileVariable, RValue::Text(file)) &&
           server.EvalStatement(std::string("local({ file <- ") + kFileVariable + "; rm(" +
                                kFileVariable + ", envir = .GlobalEnv); " + statement + " })");
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

// R's workspace as save.image writes it (every object of the global environment, into
// a file beside the image that is then renamed onto it), uncompressed and in R's native
// binary serialization, which load() reads as it reads any image: the portable XDR form
// swaps the bytes of every number and took seconds for a large score matrix. Inside
// Tesselo the program's own routine writes the same bytes, or appends what was bound
// since to the image the last save kept for that (`keep`), and moves a new image into
// place, leaving the discarding of the old one (seconds for a large one) to a thread of
// its own.
constexpr const char* kSaveImage = R"R((function(file, keep) {
    if (is.loaded("tesselo_write_image", PACKAGE = "(embedding)")) {
        written <- .Call("tesselo_write_image", mget(names(.GlobalEnv), envir = .GlobalEnv),
                         file, keep, PACKAGE = "(embedding)")
        if (!isTRUE(written[[1L]])) {
            stop("the workspace could not be saved as ", file, ": ", written[[2L]],
                 call. = FALSE)
        }
        tmp <- written[[2L]]
        if (!nzchar(tmp)) {
            return(invisible(NULL))  # continued in place
        }
    } else {
        tmp <- paste0(file, "Tmp")
        i <- 0L
        while (file.exists(tmp)) {
            i <- i + 1L
            tmp <- paste0(file, "Tmp", i)
        }
        con <- file(tmp, "wb")
        on.exit({ close(con); unlink(tmp) })
        writeChar("RDB3\n", con, eos = NULL)
        serialize(as.pairlist(mget(names(.GlobalEnv), envir = .GlobalEnv)), con,
                  xdr = FALSE, version = 3L)
        close(con)
    }
    on.exit(unlink(tmp))
    moved <- if (is.loaded("tesselo_replace_file", PACKAGE = "(embedding)")) {
        .Call("tesselo_replace_file", tmp, file, PACKAGE = "(embedding)")
    } else {
        file.rename(tmp, file)
    }
    if (!isTRUE(moved)) {
        stop("the workspace could not be saved as ", file,
             if (is.character(moved)) paste0(": ", moved), call. = FALSE)
    }
    on.exit()
})(file, )R";

// The file's time and size, or nothing when it cannot be read.
std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> Stamp(
    const std::string& file) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return std::nullopt;
    }
    return std::make_pair(time, size);
}

// Whether `file` holds the workspace as it is: the last save wrote it, nothing has
// reached R since, and nothing else has written the file.
bool SavedUnchanged(const StatisticsServer& server, const std::string& file) {
    const auto version = server.WorkspaceVersion();
    if (!server.lastSave || !version || server.lastSave->file != file ||
        server.lastSave->version != *version) {
        return false;
    }
    const auto stamp = Stamp(file);
    return stamp && stamp->first == server.lastSave->written &&
           stamp->second == server.lastSave->size;
}

bool SaveWorkspaceFile(StatisticsServer& server, const std::string& folder, bool keep) {
    const std::string file = InFolder(folder, ".RData");
    server.lastSave.reset();
    if (!WithFile(server, file, std::string(kSaveImage) + (keep ? "TRUE" : "FALSE") + ")")) {
        return false;
    }
    const auto version = server.WorkspaceVersion();
    const auto stamp = Stamp(file);
    if (version && stamp) {
        server.lastSave = WorkspaceSave{file, *version, stamp->first, stamp->second};
    }
    return true;
}

}  // namespace

bool SaveServerWorkspace(StatisticsServer& server, const Folders& folders,
                         const std::string& folder, ImageUse use) {
    WriteLog(folders, SetwdCommandText(folder));
    return SaveWorkspaceFile(server, folder, use == ImageUse::Continued);
}

bool OpenStatisticsServer(StatisticsServer& server, const Folders& folders, Ui& ui) {
    if (!server.Connect("R")) {
        return ShowFailure(server, ui, kInitTitle);
    }
    WriteLog(folders, "app" + folders.ProgramFolder);
    WriteLog(folders, SetwdCommandText(folders.ProgramFolder));
    if (!server.EvalStatement("options(save.image.defaults = list(compress = FALSE))") ||
        !WithFile(server, InFolder(folders.ProgramFolder, "cluslis.r"),
                  "source(file, chdir = FALSE)") ||
        !server.EvalStatement("library(cluster)") ||
        !server.EvalStatement("suppressPackageStartupMessages(library(fastcluster))")) {
        return ShowFailure(server, ui, kInitTitle);
    }
    return true;
}

bool CloseStatisticsServer(StatisticsServer& server, const Folders& folders, Ui& ui) {
    if (!server.IsConnected()) {
        return false;
    }
    WriteLog(folders, SetwdCommandText(folders.DocumentsFolder));
    WriteLog(folders, "after setwd");
    // A workspace that the last analysis saved and that has not changed since is on
    // disk already.
    bool ok = SavedUnchanged(server, InFolder(folders.DocumentsFolder, ".RData")) ||
              SaveWorkspaceFile(server, folders.DocumentsFolder, false);
    if (ok) {
        WriteLog(folders, "after save");
        ok = server.EvalStatement("graphics.off()");
    }
    if (ok) {
        WriteLog(folders, "after graph off");
    } else {
        ShowFailure(server, ui, kCloseTitle);
    }
    server.Disconnect();
    return ok;
}

bool EmptyServerWorkspace(StatisticsServer& server) {
    const bool connected = server.IsConnected();
    if (!connected && !server.Connect("R")) {
        return false;
    }
    const bool emptied = server.EvalStatement(
        "rm(list = ls(envir = .GlobalEnv, all.names = TRUE), envir = .GlobalEnv); "
        "invisible(gc())");
    if (!connected) {
        server.Disconnect();
    }
    return emptied;
}

}  // namespace tesselo::statistics
