#include "notation/chant_drawing.h"

#include <algorithm>
#include <cmath>

#include "common/excerpt.h"
#include "notation/neume_drawing.h"
#include "notation/page_flow.h"

namespace tesselo::notation {
namespace {

// Builds a layout's steps, following the font the canvas will have when each is drawn.
class StepWriter {
public:
    StepWriter(const Canvas& canvas, std::vector<ChantStep>& steps)
        : font(canvas.Font), canvas_(canvas), steps_(&steps) {}

    CanvasFont font;

    void WriteTo(std::vector<ChantStep>& steps) { steps_ = &steps; }

    void Text(float x, float y, std::vector<PrintItem> items) {
        ChantStep step;
        step.x = x;
        step.y = y;
        step.font = font;
        step.items = std::move(items);
        steps_->push_back(std::move(step));
    }

    // A number in the margin at (5, y), the line left open.
    void MarginNumber(int number, float y) {
        Text(kChantMarginColumn, y, {{number, Separator::Semicolon}});
    }

    // DrawNeume leaves the font by name, upright, at the default size.
    void Neume(const corpus::NeumeRecord& neume, float x, float y) {
        ChantStep step;
        step.kind = ChantStep::Kind::Neume;
        step.x = x;
        step.y = y;
        step.neume = &neume;
        steps_->push_back(std::move(step));
        font = {font.Name, canvas_.DefaultFont().Size, false};
    }

    void Event(ChantStep::Kind kind, float y = 0) {
        ChantStep step;
        step.kind = kind;
        step.y = y;
        steps_->push_back(std::move(step));
    }

    // Where text written from x in the current font ends.
    float After(float x, const std::string& text) const {
        return text.empty() ? x : x + canvas_.TextWidth(font, text);
    }
    float LineHeight() const { return canvas_.LineHeight(font); }

private:
    const Canvas& canvas_;
    std::vector<ChantStep>* steps_;
};

void LayOutTitle(const corpus::ChantRecord& chant, const Canvas& canvas, ChantPlace place, float y,
                 StepWriter& out) {
    if (canvas.IsPrinter()) {
        out.font.Name = "Helvetica";
        out.Text(0, y, {{"Chant fullname: ", Separator::Semicolon}, {chant.FullName}});
        return;
    }
    if (place.onlyChant) {
        return;  // the name is the window's title
    }
    // The first chant opens a cleared window, at its top.
    float line = place.firstChant ? 0 : y;
    out.Text(0, line, {chant.FullName});
    line += out.LineHeight();
    out.Text(0, line, {place.firstChant ? "======================" : "====================="});
    line += out.LineHeight();
    out.Text(0, line, {});
}

}  // namespace

std::vector<DisplayedNeume> ChantLayout::Neumes() const {
    std::vector<DisplayedNeume> neumes;
    for (const ChantStep& step : body) {
        if (step.kind == ChantStep::Kind::Neume) {
            // Each neume is found by its own box, the one its mark inverts, so that a
            // press anywhere on it marks it and a press between neumes marks nothing.
            const NeumeBox box{std::nearbyint(step.x) - 50, std::nearbyint(step.y) - 100, 400, 400};
            neumes.push_back({step.x, step.y, false, *step.neume, box});
        }
    }
    return neumes;
}

ChantLayout LayoutChant(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                        const Canvas& canvas, ChantPlace place, float y) {
    ChantLayout layout;
    StepWriter out(canvas, layout.title);
    LayOutTitle(chant, canvas, place, y, out);
    out.WriteTo(layout.body);

    const bool window = !canvas.IsPrinter();
    float height = canvas.Height();
    float x = kChantLeftMargin;
    y += kChantTitleGap;
    int verseNo = 1;
    int neumeNo = 1;

    for (int i = 1; i <= chant.VerseRecordCount(); ++i) {
        const corpus::VerseRecord& record = chant.VerseRecords[static_cast<std::size_t>(i - 1)];

        if (x > canvas.Width() - kChantRightMargin || record.NewVerse) {
            x = kChantLeftMargin;
            if (i > 1) {
                y += kChantLineStep;
            }
        }
        if (window) {
            if (y > height - 1250) {
                out.Event(ChantStep::Kind::Grow, y);
                height = GrownHeight(height, y);
            }
        } else if (y > kChantRecordBreak) {
            out.Event(ChantStep::Kind::NewPage);
            y = kTopAfterBreak;
        }

        if (record.NewVerse) {
            out.Text(kChantMarginColumn, y,
                     {{"v", Separator::Semicolon}, {verseNo, Separator::Semicolon}});
            out.MarginNumber(neumeNo, y + kChantMarginRow);
            y += kChantMarginRow;
            out.MarginNumber(i, y + kChantMarginRow);
            ++verseNo;
        } else if (x == kChantLeftMargin) {
            out.MarginNumber(neumeNo, y);
            out.MarginNumber(i, y + kChantMarginRow);
        }
        // The label goes on the row under the glyphs, "[" before it for a new phrase.
        const float labelRow = y + kChantMarginRow;
        float labelEnd = x;
        if (!record.NewVerse && record.NewPhrase) {
            out.Text(labelEnd, labelRow, {{"[", Separator::Semicolon}});
            labelEnd = out.After(labelEnd, "[");
        }
        out.Text(labelEnd, labelRow, {{record.Label, Separator::Semicolon}});
        labelEnd = out.After(labelEnd, record.Label);
        const float yLabel = y;

        for (const corpus::NeumeRecord& neume : record.Neumes) {
            if (x > canvas.Width() - kChantRightMargin) {
                x = kChantLeftMargin;
                y += kChantLineStep;
                out.MarginNumber(neumeNo, y);
                out.MarginNumber(i, y + kChantMarginRow);
            }
            if (PlaceNeume(canvas, x, y, false, kChantLineStep)) {
                out.Event(ChantStep::Kind::NewPage);
            }
            out.Neume(neume, x, y);
            // The next neume's labels, and its episema mark over its first head, begin
            // clear of this one's labels (a long detail label or annotation, both marks).
            const float labelsEnd = NeumeLabelsEnd(neume, catalogue, canvas, x);
            constexpr float kNextLabels = kEpisemaMarkX + kEpisemaMarkLeft;
            x = std::max(x + kChantNeumeStep, labelsEnd + kChantLabelGap - kNextLabels);
            ++neumeNo;
        }

        if (x < labelEnd && y == yLabel) {
            x = labelEnd + kChantLabelGap;
        }
    }
    layout.endY = y;
    return layout;
}

void PaintChantSteps(const std::vector<ChantStep>& steps, const corpus::NeumeCatalogue& catalogue,
                     Canvas& canvas) {
    for (const ChantStep& step : steps) {
        switch (step.kind) {
            case ChantStep::Kind::Text:
                canvas.Font = step.font;
                canvas.CurrentX = step.x;
                canvas.CurrentY = step.y;
                canvas.PrintItems(step.items);
                break;
            case ChantStep::Kind::Neume: {
                // Placed by the layout: DrawNeume's own flow step changes nothing.
                float x = step.x;
                float y = step.y;
                DrawNeume(*step.neume, catalogue, canvas, x, y, true, kChantLineStep);
                break;
            }
            case ChantStep::Kind::NewPage:
                canvas.NewPage();
                break;
            case ChantStep::Kind::Grow:
                GrowCanvas(canvas, step.y);
                break;
        }
    }
}

ChantLayout DrawChant(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
                      Destination to, ChantPlace place, float& y) {
    Canvas& canvas = to.Drawing();
    ChantLayout layout = LayoutChant(chant, catalogue, canvas, place, y);
    WindowPort* opened = place.onlyChant || place.firstChant ? to.Window() : nullptr;
    if (opened != nullptr) {
        canvas.Cls();
        opened->ScrollTo(0, 0);
        // A window title shows the start of a long name only.
        opened->SetCaption(place.onlyChant ? Excerpt(chant.FullName, kCaptionCharacters) : "");
    }
    PaintChantSteps(layout.title, catalogue, canvas);
    if (opened != nullptr) {
        opened->Show();
    }
    PaintChantSteps(layout.body, catalogue, canvas);
    if (to.Window() == nullptr && place.lastChant) {
        canvas.EndDoc();
    }
    y = layout.endY;
    return layout;
}

void RecordDisplayedNeumes(const ChantLayout& layout, ChantPlace place,
                           std::vector<DisplayedNeume>& displayed) {
    if (place.onlyChant || place.firstChant) {
        displayed.clear();
    }
    const std::vector<DisplayedNeume> neumes = layout.Neumes();
    displayed.insert(displayed.end(), neumes.begin(), neumes.end());
}

}  // namespace tesselo::notation
