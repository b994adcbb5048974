#pragma once

#include <QString>

namespace tesselo::notation::ui {
class CanvasWindow;
}
namespace tesselo::search::ui {
class MatchWindow;
}

namespace tesselo::shell {

// Shows the window at the zoom the user last gave windows of its kind (the default
// zoom the first time), and remembers every later zoom in the settings under "zoom/"
// and the kind ("report" for the chant window, "report1" for the text report windows,
// "match" for the pattern editor's strip).
void RememberZoom(notation::ui::CanvasWindow& window, const QString& kind);
void RememberZoom(search::ui::MatchWindow& window, const QString& kind);

}  // namespace tesselo::shell
