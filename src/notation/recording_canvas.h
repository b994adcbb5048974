#pragma once

#include <string>
#include <vector>

#include "notation/canvas.h"
#include "notation/canvas_sizes.h"
#include "notation/window_port.h"

namespace tesselo::notation {

// One event on a RecordingCanvas.
struct RecordedItem {
    enum class Kind {
        Text,
        Box,
        Line,
        Fill,
        Picture,
        Invert,
        Cls,
        Caption,
        Show,
        Hide,
        Height,
        NewPage,
        EndDoc
    };
    Kind kind = Kind::Text;
    float x = 0;  // Text, Box, Picture, Invert: position
    float y = 0;
    float w = 0;  // Box, Picture, Invert: size; Height: the new height
    float h = 0;
    std::vector<CanvasPoint> points;  // Line: its two ends (w the thickness); Fill: the corners
    std::string text;                 // Text: the text; Caption: the caption; Picture: its bytes
    CanvasFont font;                  // Text: the font it was written in
    bool transparent = true;
    int page = 1;  // printer: the page of the job it went to (1 on a window)
};

// A canvas for tests: it draws nothing and records every text item with its
// position and font, and every box, clearing, page and job end, in order. It is
// also the port of the window it stands for, and records that window's captions,
// showing, hiding and inversions among the drawing; standing for the printer, it
// ignores them.
//
// Its font metrics are fixed, so that a layout can be asserted exactly:
//   - every character (code point) is Size * 10 twips wide (half an em),
//     so at 8 points 80 twips, at 6 points 60, at 12 points 120;
//   - a line is Size * 20 twips high (one em): 160 at 8 points, 240 at 12;
//   - the average character width is Size * 10, a print zone 140 * Size.
// The default font is the program's default (Helvetica, 8 points).
class RecordingCanvas : public Canvas, public WindowPort {
public:
    enum class Kind { Window, Printer };
    RecordingCanvas(Kind kind, float width, float height,
                    CanvasFont defaultFont = kDefaultCanvasFont);

    // A window of the given size (the chant window by default).
    static RecordingCanvas Window(float width = kChantWindowWidth,
                                  float height = kChantWindowHeight);
    // A printer whose page is as wide as a PDF print's.
    static RecordingCanvas Printer(float width = kPdfPrintableWidth);

    bool IsPrinter() const override { return kind_ == Kind::Printer; }
    float Width() const override { return width_; }
    float Height() const override { return height_; }

    void DrawBox(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2, float thickness) override;
    void FillPolygon(const std::vector<CanvasPoint>& points) override;
    void DrawPicture(float x, float y, float w, float h, const std::string& encoded) override;

    Canvas& Drawing() override { return *this; }
    void SetCaption(const std::string& caption) override;
    void Show() override;
    void Hide() override;
    void InvertBox(float x, float y, float w, float h) override;
    // Kept as state, not among the items, so that dumps stay those of the drawing.
    void ScrollTo(float x, float y) override;
    void SetLinks(std::vector<ReportLink> links) override;

    const std::vector<RecordedItem>& Items() const { return items_; }
    // The text items only, in order.
    std::vector<RecordedItem> Texts() const;
    // Forgets what was recorded (the canvas state stays).
    void ClearRecord() { items_.clear(); }

    const std::string& Caption() const { return caption_; }
    bool Visible() const { return visible_; }
    int Page() const { return page_; }
    int EndedJobs() const { return endedJobs_; }
    // Where the window was last scrolled to, and how many times.
    CanvasPoint ScrolledTo() const { return scrolledTo_; }
    int Scrolls() const { return scrolls_; }
    const std::vector<ReportLink>& Links() const { return links_; }

    // One line per recorded item, for expected-output files, for example
    //   text 400 750 [Neumes 12] "A"
    //   text 510 650 [Times New Roman 6 italic] "q"
    //   box 430 810 160 160
    //   line 400 900 9000 900 8          (from, to, thickness)
    //   fill 400 850 560 850 560 990 400 990   (the corners)
    //   invert 350 650 400 400
    //   height 15000 / cls / caption "..." / show / hide / newpage 2 / enddoc
    // Characters outside printable ASCII, the quote and the backslash are
    // written as \u{XX}. Numbers have at most two decimals.
    std::string Dump() const;

protected:
    float MeasureWidth(const CanvasFont& font, const std::string& text) const override;
    float MeasureLineHeight(const CanvasFont& font) const override { return font.Size * 20; }
    float MeasureAverageCharWidth(const CanvasFont& font) const override { return font.Size * 10; }
    void DrawText(float x, float y, const std::string& text) override;
    void ClearDrawing() override;
    void EjectPage() override;
    void EndJob() override;
    void SetHeight(float height) override;

private:
    void Add(RecordedItem item);

    Kind kind_;
    float width_;
    float height_;
    std::vector<RecordedItem> items_;
    std::string caption_;
    bool visible_ = false;
    int page_ = 1;
    int endedJobs_ = 0;
    CanvasPoint scrolledTo_;
    int scrolls_ = 0;
    std::vector<ReportLink> links_;
};

// The text of a dump line's number: integers without decimals, others with at
// most two.
std::string DumpNumber(float value);

}  // namespace tesselo::notation
