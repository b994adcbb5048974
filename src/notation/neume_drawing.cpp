#include "notation/neume_drawing.h"

#include <algorithm>

#include "common/text_decoding.h"
#include "notation/page_flow.h"

namespace tesselo::notation {
namespace {

const char* const kLabelFont = "Times New Roman";
constexpr float kGlyphSize = 12;
constexpr float kLabelSize = 6;
constexpr float kEpisemaSize = 10;

bool IsDigit(char32_t c, char32_t low) { return c >= low && c <= U'9'; }

// Keeps the digits, and any other character that stands before a digit 1-9.
std::string FilterDetailNumber(const std::string& text) {
    const std::u32string chars = ToCodePoints(text);
    std::string out;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const bool keep =
            IsDigit(chars[k], U'0') || (k + 1 < chars.size() && IsDigit(chars[k + 1], U'1'));
        if (keep) {
            out += FromCodePoint(chars[k]);
        }
    }
    return out;
}

std::string DetailLabel(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue) {
    if (neume.DetailsKind == 0) {
        const int code = corpus::DetailCode(neume.Details);
        switch (code) {
            case 0:
                return {};
            case 1:
                return "c";
            case 2:
                return "t";
            case 3:
                return "ep";
            case 4:
                return "L";
            default:
                return catalogue.DetailName(neume.TypeIndex, code - 4);
        }
    }
    if (neume.DetailsKind == 1) {
        return FilterDetailNumber(corpus::DetailText(neume.Details));
    }
    return corpus::DetailText(neume.Details);
}

// Writes one small label at the current position, leaving the line open.
void WriteLabel(Canvas& canvas, const std::string& text) {
    canvas.Font = {kLabelFont, kLabelSize, true};
    canvas.PrintItems({{text, Separator::Semicolon}});
}

}  // namespace

NeumeLabelTexts NeumeLabels(const corpus::NeumeRecord& neume,
                            const corpus::NeumeCatalogue& catalogue) {
    NeumeLabelTexts labels;
    labels.Detail = DetailLabel(neume, catalogue);
    labels.Annotation = neume.Annotation;
    if (catalogue.IsType(neume.TypeIndex) &&
        neume.NoteCount() != catalogue.TemplateNoteCount(neume.TypeIndex)) {
        labels.Annotation = "*" + labels.Annotation;
    }
    return labels;
}

GlyphChoice ChooseGlyph(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue) {
    const int t = neume.TypeIndex;
    const int slotL = catalogue.Glyph(t, -2);
    const int slotQ = catalogue.Glyph(t, -1);
    GlyphChoice choice;
    if (neume.MarkL) {
        choice.code = slotL;
    }
    if (neume.MarkQ) {
        choice.code = slotQ;  // the MarkQ slot wins, even when it is empty
    }
    choice.usedL = neume.MarkL && choice.code != 0 && choice.code == slotL;
    choice.usedQ = !choice.usedL && neume.MarkQ && choice.code != 0 && choice.code == slotQ;
    if (choice.code == 0 && neume.DetailsKind == 0) {
        choice.code = catalogue.Glyph(t, corpus::DetailCode(neume.Details));
    }
    if (choice.code == 0) {
        choice.code = catalogue.Glyph(t, 0);
    }
    return choice;
}

bool IsDrawableGlyph(int code) { return code >= 1 && code <= 255; }

float NeumeLabelsEnd(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
                     const Canvas& canvas, float x) {
    // The same texts, in the same order and fonts, as DrawNeume writes them.
    const CanvasFont label{kLabelFont, kLabelSize, true};
    const GlyphChoice glyph = ChooseGlyph(neume, catalogue);
    const bool markQ = neume.MarkQ && !glyph.usedQ;
    const bool markL = neume.MarkL && !glyph.usedL;
    float end = x;
    float at = x + (markQ || markL ? kMarkLeft : kLabelLeft);
    const auto add = [&](const CanvasFont& font, const std::string& text) {
        at += canvas.TextWidth(font, text);
        end = std::max(end, at);
    };
    if (markQ) {
        add(label, "q");
    }
    if (markL) {
        add(label, "l");
    }
    const NeumeLabelTexts labels = NeumeLabels(neume, catalogue);
    if (glyph.usedL || glyph.usedQ || glyph.code == catalogue.Glyph(neume.TypeIndex, 0)) {
        if (labels.Detail.rfind("ep", 0) == 0) {
            at = x + kEpisemaMarkX;
            add({catalogue.FontName, kEpisemaSize, false}, "d");
        } else if (!labels.Detail.empty()) {
            add(label, labels.Detail == "joined" ? "j" : labels.Detail);
        }
    }
    if (!labels.Annotation.empty()) {
        add(label, labels.Annotation);
    }
    return end;
}

bool PlaceNeume(const Canvas& canvas, float& x, float& y, bool noWrap, float lineStep) {
    if (!noWrap && x > canvas.Width() - 1000) {
        y += lineStep;
        x = 400;
    }
    if (canvas.IsPrinter() && y > kNeumeBreak) {
        y = kTopAfterBreak;
        return true;
    }
    return false;
}

void DrawNeume(const corpus::NeumeRecord& neume, const corpus::NeumeCatalogue& catalogue,
               Canvas& canvas, float& x, float& y, bool noWrap, float lineStep) {
    canvas.FontTransparent = true;
    const std::string enteringFont = canvas.Font.Name;

    if (PlaceNeume(canvas, x, y, noWrap, lineStep)) {
        canvas.NewPage();
    }

    canvas.Font = {catalogue.FontName, kGlyphSize, false};
    canvas.CurrentX = x;
    canvas.CurrentY = y;

    const GlyphChoice glyph = ChooseGlyph(neume, catalogue);
    if (IsDrawableGlyph(glyph.code) && catalogue.IsType(neume.TypeIndex)) {
        canvas.PrintItems({FromCodePoint(static_cast<char32_t>(glyph.code))});
    } else {
        canvas.DrawBox(x + kMissingGlyphLeft, y + kMissingGlyphTop, kMissingGlyphSize,
                       kMissingGlyphSize);
        canvas.PrintItems({});  // the glyph's line ends as a written glyph's would
    }
    canvas.CurrentX = x + 110;

    // The mark letters stand one after the other from x + 100; every label after them
    // follows them, so that nothing is written over anything else.
    bool marked = false;
    auto writeMark = [&](const char* letter) {
        if (!marked) {
            canvas.CurrentX = x + kMarkLeft;
        }
        canvas.CurrentY = y - kLabelRise;
        WriteLabel(canvas, letter);
        canvas.Font = {catalogue.FontName, kLabelSize, false};
        marked = true;
    };
    if (neume.MarkQ && !glyph.usedQ) {
        writeMark("q");
    }
    if (neume.MarkL && !glyph.usedL) {
        writeMark("l");
    }

    const NeumeLabelTexts labels = NeumeLabels(neume, catalogue);
    if (glyph.usedL || glyph.usedQ || glyph.code == catalogue.Glyph(neume.TypeIndex, 0)) {
        if (labels.Detail.rfind("ep", 0) == 0) {
            canvas.Font.Size = kEpisemaSize;
            canvas.CurrentX = x + kEpisemaMarkX;
            canvas.CurrentY = y - kEpisemaMarkRise;
            canvas.PrintItems({{"d", Separator::Semicolon}});
        } else if (!labels.Detail.empty()) {
            canvas.CurrentY = y - kLabelRise;
            if (!marked) {
                canvas.CurrentX = x + kLabelLeft;
            }
            WriteLabel(canvas, labels.Detail == "joined" ? "j" : labels.Detail);
        }
    }

    if (!labels.Annotation.empty()) {
        canvas.CurrentY = y - kLabelRise;
        WriteLabel(canvas, labels.Annotation);
    }

    canvas.Font = {enteringFont, canvas.DefaultFont().Size, false};
}

}  // namespace tesselo::notation
