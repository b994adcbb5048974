#pragma once

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace tesselo::notation {

// A font as the drawing routines set it: name, size in points, italic.
struct CanvasFont {
    std::string Name;
    float Size = 8;
    bool Italic = false;
    bool operator==(const CanvasFont&) const = default;
};

// The default font of every canvas of the program, windows and printer alike:
// a small sans serif whose line (about 185 twips) fits the 250-twip rows of the
// chant margin and whose numbers up to 999 fit before the first neume at 400.
inline const CanvasFont kDefaultCanvasFont{"Helvetica", 8, false};

// What follows a text item of PrintItems.
enum class Separator {
    None,       // after the last item: the line ends (CurrentX 0, CurrentY one line down);
                // between two items it acts as Semicolon
    Semicolon,  // the next item starts where this one ended
    Comma,      // the next item starts at the next print zone (every 14 average characters)
};

// A corner of a filled shape (twips).
struct CanvasPoint {
    float x = 0;
    float y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

// One item of PrintItems: a text, or a number written by the number rules
// (a float with up to 7 significant digits, a double or an integer with up to 15).
struct PrintItem {
    std::variant<std::string, float, double> value;
    Separator separator = Separator::None;
    PrintItem(std::string text, Separator sep = Separator::None)
        : value(std::move(text)), separator(sep) {}
    PrintItem(const char* text, Separator sep = Separator::None)
        : value(std::string(text)), separator(sep) {}
    PrintItem(float number, Separator sep = Separator::None) : value(number), separator(sep) {}
    PrintItem(double number, Separator sep = Separator::None) : value(number), separator(sep) {}
    PrintItem(int number, Separator sep = Separator::None)
        : value(static_cast<double>(number)), separator(sep) {}

    // The text the item writes: the text itself, or the number with its blanks.
    std::string Text() const;
};

// A drawing target: what a window of the program shows, or the printer. Positions
// and sizes are in twips (1440 to the inch), held as float; x grows to the right, y
// downwards, and a text item is placed with the top of its line at CurrentY.
//
// The rules of text output (PrintItems) and of the position after Cls and
// NewPage are written here once; each target supplies the primitives under
// "Target primitives". Operations that do not apply to a target (Cls on the
// printer, NewPage on a window) do nothing there. A canvas only draws: the
// window's caption, showing and inversion go through its WindowPort.
class Canvas {
public:
    explicit Canvas(CanvasFont defaultFont = kDefaultCanvasFont);
    virtual ~Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The printer: its output breaks into pages, where a window's drawing grows.
    virtual bool IsPrinter() const = 0;
    // For line wrapping: routines wrap when x passes Width less a right margin.
    virtual float Width() const = 0;
    // For window growth; changed only by GrowCanvas (page_flow.h).
    virtual float Height() const = 0;

    // Writes the items at (CurrentX, CurrentY) in the current Font; see Separator.
    // A call with no items only ends the line.
    void PrintItems(std::initializer_list<PrintItem> items);
    void PrintItems(const std::vector<PrintItem>& items);

    float CurrentX = 0;
    float CurrentY = 0;
    CanvasFont Font;              // starts as DefaultFont()
    bool FontTransparent = true;  // false: text fills its background with white

    // The font a newly made font has on this canvas (name and size).
    const CanvasFont& DefaultFont() const { return defaultFont_; }

    // Windows: erases all drawing and puts the position at (0, 0). Height stays.
    void Cls();
    // Printer: ends the page; output goes on at the top-left corner of a fresh page.
    void NewPage();
    // Printer: ends the print job. The next output begins a new one, at the
    // top-left corner of its first page.
    void EndDoc();

    // Draws the outline of a rectangle (the stand-in for a neume without a glyph).
    virtual void DrawBox(float x, float y, float w, float h) = 0;
    // Draws a straight black line of the given thickness, its ends cut square at the
    // end points (staff lines, stems, bars).
    virtual void DrawLine(float x1, float y1, float x2, float y2, float thickness) = 0;
    // Fills the polygon through the points in black (note heads).
    virtual void FillPolygon(const std::vector<CanvasPoint>& points) = 0;
    // Draws an encoded picture (PNG or another format Qt reads) scaled into the
    // rectangle; a picture that cannot be read leaves the rectangle's outline.
    virtual void DrawPicture(float x, float y, float w, float h, const std::string& encoded) = 0;

    // Metrics of a font on this canvas, in twips, so that a layout can measure the
    // fonts it will write in before anything is drawn.
    float TextWidth(const CanvasFont& font, const std::string& text) const {
        return MeasureWidth(font, text);
    }
    float LineHeight(const CanvasFont& font) const { return MeasureLineHeight(font); }
    float AverageCharWidth(const CanvasFont& font) const { return MeasureAverageCharWidth(font); }
    // The same for the current Font.
    float TextWidth(const std::string& text) const { return MeasureWidth(Font, text); }
    float LineHeight() const { return MeasureLineHeight(Font); }
    float AverageCharWidth() const { return MeasureAverageCharWidth(Font); }

protected:
    // Target primitives.
    virtual float MeasureWidth(const CanvasFont& font, const std::string& text) const = 0;
    virtual float MeasureLineHeight(const CanvasFont& font) const = 0;
    virtual float MeasureAverageCharWidth(const CanvasFont& font) const = 0;
    virtual void DrawText(float x, float y, const std::string& text) = 0;
    virtual void ClearDrawing() = 0;
    virtual void EjectPage() = 0;
    virtual void EndJob() = 0;
    // Windows only; never makes the canvas smaller than it is.
    virtual void SetHeight(float height) = 0;

    friend void GrowCanvas(Canvas& canvas, float y);

private:
    CanvasFont defaultFont_;
};

}  // namespace tesselo::notation
