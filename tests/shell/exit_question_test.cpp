// File > Exit and closing the window ask before weights changed in the grids are lost.
#include <string>
#include <vector>

#include "commands/parameter_commands.h"
#include "corpus/my_sss.h"
#include "parameters/parameter_file.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

// Exit with weights changed in the grids: Save saves them and ends, Discard ends
// without saving, Cancel keeps the program open. Unchanged weights end without a question.
TEST_F(ShellTest, ExitAsksToSaveChangedWeightsWithItsThreeOutcomes) {
    struct Case {
        const char* name;
        Answer answer;
        bool ends;
        bool saved;
    };
    const Case cases[] = {
        {"Save", Answer::Yes, true, true},
        {"Discard", Answer::No, true, false},
        {"Cancel", Answer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& w = Window();
        ASSERT_TRUE(w.Startup());
        const std::string file = (program.path() / parameters::kDefaultParameterFile).string();
        parameters::MatchingParameters before;
        before.Resize(w.workspace().catalogue.TypeCount);
        ASSERT_TRUE(parameters::ReadParameterFile(file, before).ok);

        // An edit in the insertion-cost grid, not yet taken back into the tables.
        corpus::DataTable& costs = w.workspace().parameters.DataSource->MySX;
        const double edited = before.Cost(1) + 1.5;
        ASSERT_TRUE(costs.Set(1, costs.FieldIndex("insertionCost"), edited));
        ui.choiceButtons.clear();
        ui.ExpectQuestion(commands::kUnsavedWeightsQuestion, c.answer);
        EXPECT_EQ(w.close(), c.ends);
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_EQ(ui.choiceButtons, std::vector<std::string>{"Save / Discard"});

        parameters::MatchingParameters after;
        after.Resize(w.workspace().catalogue.TypeCount);
        ASSERT_TRUE(parameters::ReadParameterFile(file, after).ok);
        EXPECT_EQ(after.Cost(1), c.saved ? edited : before.Cost(1));
        if (c.saved) {
            parameters::WriteParameterFile(before, file);  // for the next case
        }
        window.reset();
    }
    // Nothing changed: no question (the scripted Ui fails an unexpected one).
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    EXPECT_TRUE(w.close());
}

}  // namespace
}  // namespace tesselo::shell
