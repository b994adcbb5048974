#include "notation/recording_canvas.h"

#include <cmath>
#include <cstdio>

#include "common/text_decoding.h"

namespace tesselo::notation {
namespace {

RecordedItem Event(RecordedItem::Kind kind, float x = 0, float y = 0, float w = 0, float h = 0) {
    RecordedItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    return item;
}

}  // namespace

RecordingCanvas::RecordingCanvas(Kind kind, float width, float height, CanvasFont defaultFont)
    : Canvas(std::move(defaultFont)), kind_(kind), width_(width), height_(height) {}

RecordingCanvas RecordingCanvas::Window(float width, float height) {
    return RecordingCanvas(Kind::Window, width, height);
}

RecordingCanvas RecordingCanvas::Printer(float width) {
    return RecordingCanvas(Kind::Printer, width, kPdfPrintableHeight);
}

void RecordingCanvas::Add(RecordedItem item) {
    item.page = page_;
    items_.push_back(std::move(item));
}

void RecordingCanvas::DrawText(float x, float y, const std::string& text) {
    RecordedItem item;
    item.kind = RecordedItem::Kind::Text;
    item.x = x;
    item.y = y;
    item.text = text;
    item.font = Font;
    item.transparent = FontTransparent;
    Add(std::move(item));
}

float RecordingCanvas::MeasureWidth(const CanvasFont& font, const std::string& text) const {
    return static_cast<float>(ToCodePoints(text).size()) * font.Size * 10;
}

void RecordingCanvas::DrawBox(float x, float y, float w, float h) {
    Add(Event(RecordedItem::Kind::Box, x, y, w, h));
}

void RecordingCanvas::DrawPicture(float x, float y, float w, float h, const std::string& encoded) {
    RecordedItem item = Event(RecordedItem::Kind::Picture, x, y, w, h);
    item.text = encoded;
    Add(std::move(item));
}

void RecordingCanvas::DrawLine(float x1, float y1, float x2, float y2, float thickness) {
    RecordedItem item = Event(RecordedItem::Kind::Line, x1, y1, thickness);
    item.points = {{x1, y1}, {x2, y2}};
    Add(std::move(item));
}

void RecordingCanvas::FillPolygon(const std::vector<CanvasPoint>& points) {
    RecordedItem item = Event(RecordedItem::Kind::Fill);
    if (!points.empty()) {
        item.x = points.front().x;
        item.y = points.front().y;
    }
    item.points = points;
    Add(std::move(item));
}

void RecordingCanvas::InvertBox(float x, float y, float w, float h) {
    if (IsPrinter()) {
        return;
    }
    Add(Event(RecordedItem::Kind::Invert, x, y, w, h));
}

void RecordingCanvas::ScrollTo(float x, float y) {
    if (kind_ == Kind::Window) {
        scrolledTo_ = {x, y};
        ++scrolls_;
    }
}

void RecordingCanvas::SetLinks(std::vector<ReportLink> links) {
    if (kind_ == Kind::Window) {
        links_ = std::move(links);
    }
}

void RecordingCanvas::ClearDrawing() { Add(Event(RecordedItem::Kind::Cls)); }

void RecordingCanvas::SetCaption(const std::string& caption) {
    if (IsPrinter()) {
        return;
    }
    caption_ = caption;
    RecordedItem item = Event(RecordedItem::Kind::Caption);
    item.text = caption;
    Add(std::move(item));
}

void RecordingCanvas::Show() {
    if (IsPrinter()) {
        return;
    }
    visible_ = true;
    Add(Event(RecordedItem::Kind::Show));
}

void RecordingCanvas::Hide() {
    if (IsPrinter()) {
        return;
    }
    visible_ = false;
    Add(Event(RecordedItem::Kind::Hide));
}

void RecordingCanvas::SetHeight(float height) {
    if (IsPrinter() || height <= height_) {
        return;
    }
    height_ = height;
    RecordedItem item = Event(RecordedItem::Kind::Height);
    item.w = height;
    Add(std::move(item));
}

void RecordingCanvas::EjectPage() {
    ++page_;
    Add(Event(RecordedItem::Kind::NewPage));
}

void RecordingCanvas::EndJob() {
    if (!IsPrinter()) {
        return;
    }
    Add(Event(RecordedItem::Kind::EndDoc));
    ++endedJobs_;
    page_ = 1;
}

std::vector<RecordedItem> RecordingCanvas::Texts() const {
    std::vector<RecordedItem> texts;
    for (const RecordedItem& item : items_) {
        if (item.kind == RecordedItem::Kind::Text) {
            texts.push_back(item);
        }
    }
    return texts;
}

std::string DumpNumber(float value) {
    char buffer[32];
    if (value == std::round(value)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string text(buffer);
    while (text.back() == '0') {
        text.pop_back();
    }
    return text;
}

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char32_t c : ToCodePoints(text)) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\"";
}

std::string FontText(const CanvasFont& font) {
    std::string out = "[" + font.Name + " " + DumpNumber(font.Size);
    if (font.Italic) {
        out += " italic";
    }
    return out + "]";
}

std::string Rect(const RecordedItem& item) {
    return DumpNumber(item.x) + " " + DumpNumber(item.y) + " " + DumpNumber(item.w) + " " +
           DumpNumber(item.h);
}

std::string Points(const std::vector<CanvasPoint>& points) {
    std::string out;
    for (const CanvasPoint& p : points) {
        out += (out.empty() ? "" : " ") + DumpNumber(p.x) + " " + DumpNumber(p.y);
    }
    return out;
}

}  // namespace

std::string RecordingCanvas::Dump() const {
    std::string out;
    for (const RecordedItem& item : items_) {
        switch (item.kind) {
            case RecordedItem::Kind::Text:
                out += "text " + DumpNumber(item.x) + " " + DumpNumber(item.y) + " " +
                       FontText(item.font) + " " + Quoted(item.text);
                if (!item.transparent) {
                    out += " opaque";
                }
                break;
            case RecordedItem::Kind::Box:
                out += "box " + Rect(item);
                break;
            case RecordedItem::Kind::Picture:
                out += "picture " + Rect(item) + " " + std::to_string(item.text.size()) + " bytes";
                break;
            case RecordedItem::Kind::Line:
                out += "line " + Points(item.points) + " " + DumpNumber(item.w);
                break;
            case RecordedItem::Kind::Fill:
                out += "fill " + Points(item.points);
                break;
            case RecordedItem::Kind::Invert:
                out += "invert " + Rect(item);
                break;
            case RecordedItem::Kind::Cls:
                out += "cls";
                break;
            case RecordedItem::Kind::Caption:
                out += "caption " + Quoted(item.text);
                break;
            case RecordedItem::Kind::Show:
                out += "show";
                break;
            case RecordedItem::Kind::Hide:
                out += "hide";
                break;
            case RecordedItem::Kind::Height:
                out += "height " + DumpNumber(item.w);
                break;
            case RecordedItem::Kind::NewPage:
                out += "newpage " + std::to_string(item.page);
                break;
            case RecordedItem::Kind::EndDoc:
                out += "enddoc";
                break;
        }
        out += "\n";
    }
    return out;
}

}  // namespace tesselo::notation
