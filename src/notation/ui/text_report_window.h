#pragma once

#include "notation/ui/canvas_window.h"

namespace tesselo::notation::ui {

// A text report window `report1`, 9924 x 9636 twips; the main window makes four
// of them, hidden, at start-up.
class TextReportWindow : public CanvasWindow {
    Q_OBJECT

public:
    explicit TextReportWindow(QWidget* parent = nullptr);

    // The reports are text first: their default zoom makes a line of report text as
    // tall as a line of the window's text (their neumes are then about 10 pixels).
    double DefaultZoom() const override;
};

}  // namespace tesselo::notation::ui
