#pragma once

#include <QString>

namespace tesselo::notation::ui {
class CanvasWindow;
}

namespace tesselo::shell {

// Shows the canvas window at the zoom the user last gave windows of its kind (the
// default zoom the first time), and remembers every later zoom in the settings under
// "zoom/" and the kind ("report" for the chant window, "report1" for the text report
// windows).
void RememberZoom(notation::ui::CanvasWindow& window, const QString& kind);

}  // namespace tesselo::shell
