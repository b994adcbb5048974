#include "statistics/server_connection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/log.h"
#include "statistics/r_statistics_server.h"
#include "testing/scripted_ui.h"
#include "testing/small_disk.h"
#include "testing/test_paths.h"

namespace tesselo::statistics {
namespace {

namespace fs = std::filesystem;

// Passes every call on to the real R and keeps a line per call, so that tests can see
// what reached R and what was skipped.
class RecordingServer : public StatisticsServer {
public:
    bool Connect(const std::string& name) override {
        calls.push_back("Connect " + name);
        return r.Connect(name);
    }
    void Disconnect() override {
        calls.push_back("Disconnect");
        r.Disconnect();
    }
    bool IsConnected() const override { return r.IsConnected(); }
    bool Assign(const std::string& symbol, const RValue& value) override {
        calls.push_back("Assign " + symbol);
        return r.Assign(symbol, value);
    }
    std::optional<RValue> EvalValue(const std::string& expression) override {
        calls.push_back("EvalValue " + expression);
        return r.EvalValue(expression);
    }
    bool EvalStatement(const std::string& expression) override {
        calls.push_back("EvalStatement " + expression);
        return r.EvalStatement(expression);
    }
    std::string LastErrorText() const override { return r.LastErrorText(); }
    std::optional<std::uint64_t> WorkspaceVersion() const override { return r.WorkspaceVersion(); }

    RStatisticsServer r;
    std::vector<std::string> calls;
};

std::vector<std::string> LogLines(const Folders& folders) {
    const std::string text = testing::ReadAll(fs::path(folders.DocumentsFolder) / kLogFileName);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the log ends without CR LF";
    return lines;
}

std::string RWorkingFolder(StatisticsServer& server) {
    const auto wd = server.EvalValue("getwd()");
    return wd && wd->texts.size() == 1 ? wd->texts[0] : "";
}

// The calls that run one statement with a file name passed as a value.
std::string WithFile(const std::string& statement) {
    return "EvalStatement local({ file <- .tesselo_file; rm(.tesselo_file, envir = .GlobalEnv); " +
           statement + " })";
}
const std::string kSource = WithFile("source(file, chdir = FALSE)");
// A workspace save, as its call begins.
const std::string kSave =
    WithFile("").substr(0, WithFile("").size() - 3) + "(function(file, keep) {";

// The calls, each save shortened to kSave.
std::vector<std::string> Calls(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& call : calls) {
        const bool save = call.rfind(kSave, 0) == 0 && call.find("serialize(") != std::string::npos;
        out.push_back(save ? kSave : call);
    }
    return out;
}
const std::string kUncompressed =
    "EvalStatement options(save.image.defaults = list(compress = FALSE))";

TEST(SetwdCommandText, DoublesEveryBackslash) {
    EXPECT_EQ(SetwdCommandText("C:\\Program Files\\Tesselo"),
              "setwd('C:\\\\Program Files\\\\Tesselo')");
    EXPECT_EQ(SetwdCommandText("/home/a"), "setwd('/home/a')");
    EXPECT_EQ(SetwdCommandText(""), "setwd('')");
}

class ServerConnection : public ::testing::Test {
protected:
    testing::TempDir documents;
    Folders folders{documents.path().string(), testing::ProgramFolder().string()};
    RecordingServer server;
    testing::ScriptedUi ui;
};

TEST_F(ServerConnection, OpenSetsTheProgramFolderLoadsTheScriptAndLogs) {
    ASSERT_TRUE(fs::exists(testing::ProgramFolder() / "cluslis.r"));
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(LogLines(folders),
              (std::vector<std::string>{"app" + folders.ProgramFolder,
                                        SetwdCommandText(folders.ProgramFolder)}));
    EXPECT_EQ(server.calls,
              (std::vector<std::string>{
                  "Connect R", kUncompressed, "Assign .tesselo_file", kSource,
                  "EvalStatement library(cluster)",
                  "EvalStatement suppressPackageStartupMessages(library(fastcluster))"}));
    // The process stays in the folder it was started in.
    EXPECT_EQ(fs::path(RWorkingFolder(server)), fs::current_path());
    EXPECT_EQ(server
                  .EvalValue("is.function(cluslis) && all(c('cluster', 'fastcluster') %in% "
                             ".packages()) && identical(getOption('save.image.defaults')$compress, "
                             "FALSE)")
                  ->numbers,
              std::vector<double>{1});
    // The file variable does not stay behind in the workspace.
    EXPECT_EQ(server.EvalValue("exists('.tesselo_file')")->numbers, std::vector<double>{0});
}

TEST_F(ServerConnection, MissingScriptShowsTheInitErrorAndSkipsTheRest) {
    testing::TempDir emptyProgram;
    folders.ProgramFolder = emptyProgram.path().string();
    EXPECT_FALSE(OpenStatisticsServer(server, folders, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "R Server Error init");
    EXPECT_NE(ui.messages[0].text.find("cluslis.r"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(server.calls.back(), kSource);  // library(cluster) skipped
    EXPECT_EQ(LogLines(folders),
              (std::vector<std::string>{"app" + folders.ProgramFolder,
                                        SetwdCommandText(folders.ProgramFolder)}));
}

TEST_F(ServerConnection, MissingProgramFolderStopsAtTheScript) {
    folders.ProgramFolder = (documents.path() / "not here").string();
    EXPECT_FALSE(OpenStatisticsServer(server, folders, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "R Server Error init");
    EXPECT_NE(ui.messages[0].text.find("cannot open"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(server.calls.back(), kSource);
}

TEST_F(ServerConnection, AFolderWithQuotesWorksAndRunsNothing) {
    // Spliced into setwd('...'), this name would change to "x" and create "owned" there.
    fs::create_directory(documents.path() / "x");
    const fs::path hostile = documents.path() / "x'); file.create('owned'); ('";
    fs::create_directory(hostile);
    fs::copy_file(testing::ProgramFolder() / "cluslis.r", hostile / "cluslis.r");
    folders.ProgramFolder = hostile.string();

    const fs::path started = fs::current_path();
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui)) << server.LastErrorText();
    EXPECT_EQ(fs::path(RWorkingFolder(server)), started);
    EXPECT_FALSE(fs::exists(documents.path() / "x" / "owned"));
    EXPECT_FALSE(fs::exists(hostile / "owned"));
    EXPECT_FALSE(fs::exists(documents.path() / "owned"));
    // The log keeps the command's text as the user would read it.
    EXPECT_EQ(LogLines(folders)[1], "setwd('" + hostile.string() + "')");
    for (const auto& call : server.calls) {
        EXPECT_EQ(call.find("owned"), std::string::npos) << call;
    }
}

TEST_F(ServerConnection, SaveWritesAnUncompressedWorkspaceIntoTheFolderAndStaysPut) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    const fs::path folder = documents.path() /
                            "Graduale \xC3\xA9"
                            "dition";
    fs::create_directory(folder);
    const fs::path started = fs::current_path();
    EXPECT_TRUE(SaveServerWorkspace(server, folders, folder.string()));
    EXPECT_EQ(fs::current_path(), started);
    EXPECT_EQ(fs::path(RWorkingFolder(server)), started);
    EXPECT_EQ(LogLines(folders).back(), SetwdCommandText(folder.string()));
    // An uncompressed image begins with R's own magic, not gzip's: that of its native
    // binary form.
    std::ifstream image(folder / ".RData", std::ios::binary);
    std::string magic(5, '\0');
    image.read(magic.data(), 5);
    EXPECT_EQ(magic, "RDB3\n");
}

TEST_F(ServerConnection, CloseSavesIntoTheDocumentsFolderAndRunsOnce) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    ASSERT_TRUE(server.Assign("tesselo_saved", RValue::Real(5)));
    server.calls.clear();

    EXPECT_TRUE(CloseStatisticsServer(server, folders, ui));
    EXPECT_FALSE(CloseStatisticsServer(server, folders, ui));  // the second call does nothing

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(LogLines(folders),
              (std::vector<std::string>{"app" + folders.ProgramFolder,
                                        SetwdCommandText(folders.ProgramFolder),
                                        SetwdCommandText(folders.DocumentsFolder), "after setwd",
                                        "after save", "after graph off"}));
    EXPECT_EQ(Calls(server.calls),
              (std::vector<std::string>{"Assign .tesselo_file", kSave,
                                        "EvalStatement graphics.off()", "Disconnect"}));
    EXPECT_FALSE(server.IsConnected());
    ASSERT_TRUE(fs::exists(documents.path() / ".RData"));

    // The saved workspace holds what was assigned.
    ASSERT_TRUE(server.Connect("R"));
    ASSERT_TRUE(server.Assign("image", RValue::Text((documents.path() / ".RData").string())));
    ASSERT_TRUE(server.EvalStatement("rm(tesselo_saved); load(image)"));
    EXPECT_EQ(server.EvalValue("tesselo_saved")->numbers, std::vector<double>{5});
}

// After the shutdown save, the emptied workspace holds nothing; the saved image still
// holds what was assigned, and the connection stays as it was.
TEST_F(ServerConnection, AnEmptiedWorkspaceHoldsNothingAndItsImageStays) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    ASSERT_TRUE(server.Assign("tesselo_saved", RValue::Real(5)));
    ASSERT_TRUE(CloseStatisticsServer(server, folders, ui));
    EXPECT_TRUE(EmptyServerWorkspace(server));
    EXPECT_FALSE(server.IsConnected());
    ASSERT_TRUE(server.Connect("R"));
    EXPECT_EQ(server.EvalValue("length(ls(all.names = TRUE))")->numbers, std::vector<double>{0});
    EXPECT_TRUE(EmptyServerWorkspace(server));
    EXPECT_TRUE(server.IsConnected());
    ASSERT_TRUE(server.Assign("image", RValue::Text((documents.path() / ".RData").string())));
    ASSERT_TRUE(server.EvalStatement("load(image)"));
    EXPECT_EQ(server.EvalValue("tesselo_saved")->numbers, std::vector<double>{5});
}

TEST_F(ServerConnection, TheSavedImageLoadsAsTheObjectsThatWereSaved) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    ASSERT_TRUE(server.EvalStatement(
        "rm(list = ls(all.names = TRUE)); big <- matrix(c(0.1, -2, NA, Inf), 2); "
        "n <- c(1L, NA); s <- c('\xC3\xA9', NA); f <- function(x) x + 1; .hidden <- list(a = 1)"));
    ASSERT_TRUE(SaveServerWorkspace(server, folders, folders.DocumentsFolder));
    ASSERT_TRUE(server.Assign("image", RValue::Text((documents.path() / ".RData").string())));
    const auto same = server.EvalValue(R"R(local({
        e <- new.env()
        loaded <- load(image, envir = e)
        saved <- setdiff(names(.GlobalEnv), "image")
        c(setequal(loaded, saved),
          all(vapply(saved, function(n) identical(get(n, e), get(n, .GlobalEnv)), NA)))
    }))R");
    ASSERT_TRUE(same.has_value()) << server.LastErrorText();
    EXPECT_EQ(same->numbers, (std::vector<double>{1, 1}));
}

// The program writes the very bytes R's own save writes, small images and one whose
// matrix spans several of the direct writer's buffers; no temporary file is left.
TEST_F(ServerConnection, TheProgramWritesTheImageRWouldWrite) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    for (const int n : {0, 3, 1100}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(server.Assign("n", RValue::Real(n)));
        ASSERT_TRUE(server.EvalStatement(
            "rm(list = setdiff(ls(all.names = TRUE), 'n')); a <- 'first'; "
            "xx <- matrix(seq(0.5, by = 0.25, length.out = n * n), n); lim <- 0.8"));
        ASSERT_TRUE(SaveServerWorkspace(server, folders, folders.DocumentsFolder));
        ASSERT_TRUE(server.Assign("image", RValue::Text((documents.path() / ".RData").string())));
        const auto same = server.EvalValue(R"R(local({
            con <- rawConnection(raw(0), "wb")
            writeChar("RDB3
", con, eos = NULL)
            serialize(as.pairlist(mget(setdiff(names(.GlobalEnv), "image"), envir = .GlobalEnv)),
                      con, xdr = FALSE, version = 3L)
            expected <- rawConnectionValue(con)
            close(con)
            identical(readBin(image, "raw", file.size(image)), expected)
        }))R");
        ASSERT_TRUE(same.has_value()) << server.LastErrorText();
        EXPECT_EQ(same->numbers, std::vector<double>{1});
        for (const auto& entry : fs::directory_iterator(documents.path())) {
            EXPECT_EQ(entry.path().filename().string().find("Tmp"), std::string::npos);
        }
    }
}

// A save after one made to be continued appends what was bound since to that image, in
// place, when it can: the image keeps its bytes, and loads as the workspace now is,
// the objects bound since after the others. It writes the image whole when an object
// of it was unbound, when what it would leave superseded is large, when an object of
// it changed in place (R compiles a function on its first call), when the file was
// written since, or when the first save was not made to be continued.
TEST_F(ServerConnection, ASaveContinuesTheImageKeptForItWhenItCan) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    const fs::path image = documents.path() / ".RData";
    const struct {
        const char* name;
        const char* between;  // run between the two saves
        bool continued;
        std::vector<std::string> appended;
        bool kept = true;
    } cases[] = {
        {"nothing bound since", "NULL", true, {}},
        {"a new object", "mm <- list(arr = 1:3)", true, {"mm"}},
        {"an object bound anew", "lim <- 0.5; mm <- 2", true, {"lim", "mm"}},
        {"a clustering", "mm <- cluslis(xx, phr, '', 0.5)", true, {"mm"}},
        {"an object unbound", "rm(a)", false, {}},
        {"the matrix bound anew", "xx <- xx + 1", false, {}},
        {"a function compiled since", "invisible(f(2))", false, {}},
        {"the file written since", "Sys.setFileTime(image, Sys.time() - 3600)", false, {}},
        {"a first save not kept", "mm <- 1", false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.EvalStatement(
            "rm(list = grep('cluslis', ls(all.names = TRUE), value = TRUE, invert = TRUE)); "
            "a <- 'first'; "
            "xx <- diag(200) + 0.25 * upper.tri(diag(200)); phr <- as.character(1:200); "
            "lim <- 0.8; f <- function(x) { for (i in 1:2) x <- x + i; x }"));
        ASSERT_TRUE(server.Assign("image", RValue::Text(image.string())));
        ASSERT_TRUE(SaveServerWorkspace(server, folders, folders.DocumentsFolder,
                                        c.kept ? ImageUse::Continued : ImageUse::Final));
        const std::string first = testing::ReadAll(image);
        const auto firstNames = server.EvalValue("names(.GlobalEnv)");
        struct stat before {};
        ASSERT_EQ(stat(image.c_str(), &before), 0);
        ASSERT_TRUE(server.EvalStatement(c.between)) << server.LastErrorText();
        ASSERT_TRUE(SaveServerWorkspace(server, folders, folders.DocumentsFolder));
        struct stat after {};
        ASSERT_EQ(stat(image.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.continued);
        const std::string second = testing::ReadAll(image);
        const auto loaded = server.EvalValue(R"R(local({
            e <- new.env()
            loaded <- load(image, envir = e)
            now <- names(.GlobalEnv)
            # A compiled function that keeps its source is equal, not identical, once loaded.
            same <- function(x, y) if (is.function(x)) isTRUE(all.equal(x, y)) else identical(x, y)
            differ <- now[!vapply(now, function(n) same(get(n, e), get(n, .GlobalEnv)), NA)]
            if (!setequal(loaded, now) || length(differ) > 0L) {
                stop("loaded: ", toString(loaded), "; differ: ", toString(differ))
            }
            loaded
        }))R");
        ASSERT_TRUE(loaded.has_value()) << server.LastErrorText();
        if (c.continued) {
            // The first image, but the word that ended it, then the objects bound since.
            EXPECT_EQ(second.compare(0, first.size() - 4, first, 0, first.size() - 4), 0);
            const std::vector<std::string>& names = loaded->texts;
            const auto tail = names.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(names.size(), firstNames->texts.size()));
            EXPECT_EQ(std::vector<std::string>(names.begin(), tail), firstNames->texts);
            std::vector<std::string> appended(tail, names.end());
            std::sort(appended.begin(), appended.end());
            EXPECT_EQ(appended, c.appended);
            // Until its last write, which turns the first image's end into the start of
            // the objects appended, the file is the first image: the bytes past it are
            // not read.
            const fs::path interrupted = documents.path() / "interrupted.RData";
            std::ofstream(interrupted, std::ios::binary)
                << second.substr(0, first.size() - 4) << first.substr(first.size() - 4)
                << second.substr(first.size());
            ASSERT_TRUE(server.Assign("image", RValue::Text(interrupted.string())));
            const auto firstLoaded = server.EvalValue("load(image, envir = new.env())");
            ASSERT_TRUE(firstLoaded.has_value()) << server.LastErrorText();
            EXPECT_EQ(firstLoaded->texts, firstNames->texts);
            fs::remove(interrupted);
        } else {
            EXPECT_EQ(loaded->texts.size(),
                      server.EvalValue("length(names(.GlobalEnv))")->numbers.front());
        }
    }
}

// A save that does not fit the disk fails with the system's reason, whether it writes
// the image whole or appends to the one kept for it, and leaves the image that was
// there as it was and no temporary file.
TEST_F(ServerConnection, ASaveThatDoesNotFitFailsAndLeavesTheOldImage) {
    testing::SmallDisk disk;
    TESSELO_REQUIRE_SMALL_DISK(disk);
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    const fs::path folder = fs::path(disk.File("image")).parent_path();
    for (const auto use : {ImageUse::Final, ImageUse::Continued}) {
        SCOPED_TRACE(use == ImageUse::Final ? "whole" : "appended");
        ASSERT_TRUE(server.EvalStatement("rm(list = ls(all.names = TRUE)); a <- 1"));
        ASSERT_TRUE(SaveServerWorkspace(server, folders, folder.string(), use));
        const std::string old = testing::ReadAll(folder / ".RData");
        ASSERT_TRUE(server.EvalStatement("xx <- matrix(0.5, 100, 100)"));  // 80 KB
        EXPECT_FALSE(SaveServerWorkspace(server, folders, folder.string()));
        EXPECT_NE(server.LastErrorText().find("No space left on device"), std::string::npos)
            << server.LastErrorText();
        EXPECT_EQ(testing::ReadAll(folder / ".RData"), old);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{".RData"});
    }
}

// After an analysis has saved the workspace, shutdown writes it again only when
// something has reached R since, or something else has written the file.
TEST_F(ServerConnection, CloseSkipsTheSaveOfAnUnchangedWorkspace) {
    const fs::path image = documents.path() / ".RData";
    struct Case {
        const char* name;
        bool changeR;
        bool changeFile;
        bool saves;
    };
    for (const Case c : {Case{"unchanged", false, false, false}, Case{"R", true, false, true},
                         Case{"file", false, true, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
        ASSERT_TRUE(server.Assign("tesselo_saved", RValue::Real(5)));
        ASSERT_TRUE(SaveServerWorkspace(server, folders, folders.DocumentsFolder));
        if (c.changeR) {
            ASSERT_TRUE(server.Assign("tesselo_saved", RValue::Real(6)));
        }
        if (c.changeFile) {
            std::ofstream(image, std::ios::app) << "x";
        }
        server.calls.clear();
        EXPECT_TRUE(CloseStatisticsServer(server, folders, ui));
        const bool saved = std::find(server.calls.begin(), server.calls.end(),
                                     "Assign .tesselo_file") != server.calls.end();
        EXPECT_EQ(saved, c.saves);
        EXPECT_EQ(LogLines(folders).back(), "after graph off");
        ASSERT_TRUE(server.Connect("R"));
        ASSERT_TRUE(server.Assign("image", RValue::Text(image.string())));
        const auto value = server.EvalValue("local({ load(image); tesselo_saved })");
        ASSERT_TRUE(value.has_value()) << server.LastErrorText();
        EXPECT_EQ(value->numbers, std::vector<double>{c.changeR ? 6.0 : 5.0});
        server.Disconnect();
    }
}

TEST_F(ServerConnection, FailedSaveShowsTheCloseErrorSkipsTheRestAndEndsTheConnection) {
    ASSERT_TRUE(server.Connect("R"));
    fs::create_directory(documents.path() / ".RData");  // the image cannot be renamed onto it
    server.calls.clear();

    EXPECT_FALSE(CloseStatisticsServer(server, folders, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "R Server Error close");
    EXPECT_EQ(ui.messages[0].text, server.r.LastErrorText());
    EXPECT_EQ(LogLines(folders),
              (std::vector<std::string>{SetwdCommandText(folders.DocumentsFolder), "after setwd"}));
    EXPECT_EQ(Calls(server.calls),
              (std::vector<std::string>{"Assign .tesselo_file", kSave, "Disconnect"}));
    EXPECT_FALSE(CloseStatisticsServer(server, folders, ui));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(ServerConnection, CloseWithoutAConnectionDoesNothing) {
    EXPECT_FALSE(CloseStatisticsServer(server, folders, ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(server.calls.empty());
    EXPECT_TRUE(LogLines(folders).empty());
}

}  // namespace
}  // namespace tesselo::statistics
