#include "notation/ui/text_report_window.h"

#include "notation/canvas_sizes.h"
#include "notation/ui/canvas_zoom.h"

namespace tesselo::notation::ui {

TextReportWindow::TextReportWindow(QWidget* parent)
    : CanvasWindow(QStringLiteral("report1"), kTextReportWidth, kTextReportHeight, parent) {}

double TextReportWindow::DefaultZoom() const {
    return ui::DefaultZoom(font(), Canvas().LineHeight(kDefaultCanvasFont));
}

}  // namespace tesselo::notation::ui
