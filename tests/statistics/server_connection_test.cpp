#include "statistics/server_connection.h"

#include <gtest/gtest.h>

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
const std::string kSave = WithFile("").substr(0, WithFile("").size() - 3) + "(function(file) {";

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

// The program writes the very bytes R's own save writes, whether the image was begun
// early (the matrix then first, as the program puts it) or not, or begun for a matrix
// that was replaced since or for another folder (then the objects in their order); no
// temporary file is left behind.
TEST_F(ServerConnection, TheProgramWritesTheImageRWouldWrite) {
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    const fs::path elsewhere = documents.path() / "elsewhere";
    fs::create_directory(elsewhere);
    const struct {
        const char* name;
        bool begin;
        const char* after;  // run between the beginning and the save
        fs::path beganIn;
        bool matrixFirst;
    } cases[] = {
        {"not begun", false, "", documents.path(), false},
        {"begun", true, "mm <- list(arr = 1:3)", documents.path(), true},
        {"matrix replaced", true, "xx <- xx + 1", documents.path(), false},
        {"begun for another folder", true, "", elsewhere, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.EvalStatement(
            "rm(list = ls(all.names = TRUE)); a <- 'first'; "
            "xx <- matrix(seq(0.5, by = 0.25, length.out = 700 * 700), 700); lim <- 0.8"));
        if (c.begin) {
            ASSERT_TRUE(BeginServerWorkspaceSave(server, c.beganIn.string(), "xx"));
        }
        ASSERT_TRUE(server.EvalStatement(*c.after == 0 ? "NULL" : c.after));
        ASSERT_TRUE(SaveServerWorkspace(server, folders, folders.DocumentsFolder));
        ASSERT_TRUE(server.Assign("image", RValue::Text((documents.path() / ".RData").string())));
        ASSERT_TRUE(server.Assign("first", RValue::Real(c.matrixFirst ? 1 : 0)));
        const auto same = server.EvalValue(R"R(local({
            saved <- setdiff(names(.GlobalEnv), c("image", "first"))
            if (first == 1) saved <- c("xx", setdiff(saved, "xx"))
            con <- rawConnection(raw(0), "wb")
            writeChar("RDB3
", con, eos = NULL)
            serialize(as.pairlist(mget(saved, envir = .GlobalEnv)), con, xdr = FALSE,
                      version = 3L)
            expected <- rawConnectionValue(con)
            close(con)
            identical(readBin(image, "raw", file.size(image)), expected)
        }))R");
        ASSERT_TRUE(same.has_value()) << server.LastErrorText();
        EXPECT_EQ(same->numbers, std::vector<double>{1});
        EXPECT_EQ(fs::directory_iterator(elsewhere), fs::directory_iterator());
        for (const auto& entry : fs::directory_iterator(documents.path())) {
            EXPECT_EQ(entry.path().filename().string().find("Tmp"), std::string::npos);
        }
    }
    EXPECT_FALSE(BeginServerWorkspaceSave(server, folders.DocumentsFolder, "xx; q()"));
}

// A save that does not fit the disk fails with the system's reason, begun early or
// not, and leaves the image that was there as it was and no temporary file.
TEST_F(ServerConnection, ASaveThatDoesNotFitFailsAndLeavesTheOldImage) {
    testing::SmallDisk disk;
    TESSELO_REQUIRE_SMALL_DISK(disk);
    ASSERT_TRUE(OpenStatisticsServer(server, folders, ui));
    const fs::path folder = fs::path(disk.File("image")).parent_path();
    ASSERT_TRUE(server.EvalStatement("rm(list = ls(all.names = TRUE)); a <- 1"));
    ASSERT_TRUE(SaveServerWorkspace(server, folders, folder.string()));
    const std::string old = testing::ReadAll(folder / ".RData");
    for (const bool begun : {false, true}) {
        SCOPED_TRACE(begun ? "begun" : "not begun");
        ASSERT_TRUE(server.EvalStatement("xx <- matrix(0.5, 100, 100)"));  // 80 KB
        if (begun) {
            ASSERT_TRUE(BeginServerWorkspaceSave(server, folder.string(), "xx"));
        }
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
