#pragma once

#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "notation/canvas.h"
#include "notation/qt/font_cache.h"

class QPagedPaintDevice;

namespace tesselo::notation::qt {

// The printer canvas, over any paged device: a QPrinter chosen with Print setup
// (a printer of the system) or a QPdfWriter (notation/qt/pdf_file.h). Positions start
// at the top-left corner of the printable area; Width is the printable width.
// Page breaks are the drawing routines' own, against fixed heights; the page
// height of the device is never consulted.
//
// A print job begins with the first output (text, box or page) and ends with
// EndDoc; the next output after that begins a new job. A job still open when the
// canvas goes is ended then.
class PrinterCanvas : public Canvas {
public:
    explicit PrinterCanvas(QPagedPaintDevice& device, CanvasFont defaultFont = kDefaultCanvasFont);
    ~PrinterCanvas() override;

    bool IsPrinter() const override { return true; }
    float Width() const override;
    float Height() const override;

    void DrawBox(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2, float thickness) override;
    void FillPolygon(const std::vector<CanvasPoint>& points) override;
    void DrawPicture(float x, float y, float w, float h, const std::string& encoded) override;

    // Pages of the job in progress or of the last one ended.
    int Pages() const { return pages_; }
    // Jobs ended so far.
    int EndedJobs() const { return endedJobs_; }
    // False when the device refused to begin a job (for example an unwritable file)
    // or could not end one.
    bool Ok() const { return ok_; }

protected:
    float MeasureWidth(const CanvasFont& font, const std::string& text) const override;
    float MeasureLineHeight(const CanvasFont& font) const override;
    float MeasureAverageCharWidth(const CanvasFont& font) const override;
    void DrawText(float x, float y, const std::string& text) override;
    void ClearDrawing() override {}
    void EjectPage() override;
    void EndJob() override;
    void SetHeight(float) override {}

private:
    bool BeginJob();
    double PixelsPerTwip() const;

    QPagedPaintDevice& device_;
    QPainter painter_;
    bool ok_ = true;
    bool refused_ = false;
    int pages_ = 0;
    int endedJobs_ = 0;
    mutable detail::FontCache fonts_;
};

}  // namespace tesselo::notation::qt
