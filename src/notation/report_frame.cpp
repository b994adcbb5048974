#include "notation/report_frame.h"

namespace tesselo::notation {

void BeginReport(Destination to, const std::string& title,
                 const std::vector<std::string>& printedLines) {
    Canvas& canvas = to.Drawing();
    WindowPort* window = to.Window();
    if (window == nullptr) {
        for (const std::string& line : printedLines) {
            if (line.empty()) {
                canvas.PrintItems({});
            } else {
                canvas.PrintItems({line});
            }
        }
        return;
    }
    canvas.Cls();
    window->SetLinks({});
    window->ScrollTo(0, 0);
    window->SetCaption(title);
    window->Show();
}

void EndReport(Destination to) {
    if (to.Window() == nullptr) {
        to.Drawing().EndDoc();
    }
}

}  // namespace tesselo::notation
