#include "shell/canvas_zoom_memory.h"

#include <QSettings>

#include "notation/ui/canvas_window.h"
#include "search/ui/match_window.h"
#include "shell/window_memory.h"

namespace tesselo::shell {
namespace {

template <typename Window>
void Remember(Window& window, const QString& kind) {
    const QString key = QStringLiteral("zoom/") + kind;
    bool remembered = false;
    const double zoom = ProgramSettings()->value(key).toDouble(&remembered);
    window.SetZoom(remembered && zoom > 0 ? zoom : window.DefaultZoom());
    QObject::connect(&window, &Window::zoomChanged, &window,
                     [key](double changed) { ProgramSettings()->setValue(key, changed); });
}

}  // namespace

void RememberZoom(notation::ui::CanvasWindow& window, const QString& kind) {
    Remember(window, kind);
}

void RememberZoom(search::ui::MatchWindow& window, const QString& kind) { Remember(window, kind); }

}  // namespace tesselo::shell
