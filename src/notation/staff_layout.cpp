#include "notation/staff_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "corpus/gabc_shapes.h"
#include "notation/page_flow.h"
#include "notation/staff_pitches.h"

namespace tesselo::notation {
namespace {

constexpr float kW = kStaffHeadWidth;
constexpr float kH = kStaffHeadHeight;
constexpr float kNeumeGap = 0.6F * kW;     // between the neumes of a verse record
constexpr float kSyllableGap = 0.9F * kW;  // after a verse record's last neume
constexpr float kLabelGap = 80;            // least room between two labels
constexpr float kFlatWidth = 0.9F * kW;    // a flat with the room after it
constexpr float kCustosRoom = 1.2F * kW;   // kept free for the custos at a line's end
constexpr float kStaffPageFoot = 15800;    // a line passing it goes to the next page
constexpr float kTitleGap = 400;           // from the title to the first line
constexpr float kMoraRoom = 120;           // a mora after a neume with the room after it
constexpr float kTitleRoom = 1500;         // a line of staff with its text, at the least
constexpr const char* kHyphen = "-";       // between the syllables of a word

enum class HeadShape { Square, Lozenge, Quilisma, Oriscus, Small };

// A piece of a line of staff, placed across but not yet up and down: heights are
// staff positions until the line's vertical room is known.
struct Piece {
    enum class Kind { Head, Stem, Ledger, Flat, Bar, DoubleBar, Label, Mora, Episema, Ictus };
    Kind kind = Kind::Head;
    float x = 0;
    float pos = 0;   // Head, Flat, Custos, Ledger: its position; Stem: from here
    float pos2 = 0;  // Stem: to here
    HeadShape shape = HeadShape::Square;
    std::string text;
};

// A neume of a line: its entry in the layout's table and its extent.
struct PlacedNeume {
    std::size_t entry = 0;
    float x0 = 0;
    float x1 = 0;
    float low = 0;
    float high = 0;
};

struct StaffLine {
    std::vector<Piece> pieces;
    std::vector<PlacedNeume> neumes;
    float low = 0;
    float high = 6;
    bool empty = true;
};

// A neume's heads and joins, x from the neume's left edge.
struct NeumeShape {
    std::vector<Piece> pieces;
    float width = 0;
    float firstCentre = 0;
    float low = 0;
    float high = 0;
};

HeadShape ShapeOf(char sign) {
    switch (sign) {
        case 'i':
            return HeadShape::Lozenge;
        case 'q':
            return HeadShape::Quilisma;
        case 'o':
            return HeadShape::Oriscus;
        case 'l':
            return HeadShape::Small;
        default:
            return HeadShape::Square;
    }
}

Piece Stem(float x, float from, float to) {
    Piece p;
    p.kind = Piece::Kind::Stem;
    p.x = x;
    p.pos = from;
    p.pos2 = to;
    return p;
}

NeumeShape ShapeNeume(const std::vector<float>& pos, const std::string& signs) {
    NeumeShape shape;
    const std::size_t n = pos.size();
    std::vector<float> xs(n, 0);
    bool topOfRise = false;
    for (std::size_t k = 0; k < n; ++k) {
        const char sign = signs[k];
        if (k > 0) {
            const float d = pos[k] - pos[k - 1];
            const char before = signs[k - 1];
            // A rise stacks its upper head over the lower one (the pes) when the upper
            // note goes on to no square head of the same neume and the lower one is no
            // quilisma or oriscus, whose shapes the upper head would cover.
            const bool ends = k + 1 == n || signs[k + 1] == 'i';
            const bool plainBelow = before != 'i' && before != 'q' && before != 'o';
            if (sign == 'i') {
                xs[k] = xs[k - 1] + (before == 'i' ? 0.8F * kW : kW);
                topOfRise = false;
            } else if (d > 0 && ends && !topOfRise && plainBelow) {
                xs[k] = xs[k - 1];
                shape.pieces.push_back(
                    Stem(xs[k] + kW - kStaffStemThickness / 2, pos[k - 1], pos[k]));
                topOfRise = true;
            } else if (d == 0) {
                xs[k] = xs[k - 1] + 1.3F * kW;
                topOfRise = false;
            } else {
                xs[k] = xs[k - 1] + kW;
                if (before != 'i') {
                    shape.pieces.push_back(
                        Stem(xs[k] + kStaffStemThickness / 2, pos[k - 1], pos[k]));
                }
                topOfRise = false;
            }
        }
        Piece head;
        head.kind = Piece::Kind::Head;
        head.x = xs[k];
        head.pos = pos[k];
        head.shape = ShapeOf(sign);
        shape.pieces.push_back(head);
        if (sign == 'v') {
            shape.pieces.push_back(Stem(xs[k] + kW - kStaffStemThickness / 2, pos[k], pos[k] - 3));
        }
        shape.width = std::max(shape.width, xs[k] + kW);
    }
    // A neume that begins with a fall to a square head hangs from a stem on its left.
    if (n > 1 && pos[1] < pos[0] && signs[0] != 'v' && signs[0] != 'i' && signs[1] != 'i') {
        shape.pieces.push_back(Stem(kStaffStemThickness / 2, pos[0], pos[1] - 1.5F));
    }
    shape.firstCentre = kW / 2;
    shape.low = *std::min_element(pos.begin(), pos.end());
    shape.high = *std::max_element(pos.begin(), pos.end());
    return shape;
}

const char* HeadGlyph(HeadShape shape) {
    switch (shape) {
        case HeadShape::Small:
            return staff_glyph::kLiquescent;
        case HeadShape::Lozenge:
            return staff_glyph::kInclinatum;
        case HeadShape::Quilisma:
            return staff_glyph::kQuilisma;
        case HeadShape::Oriscus:
            return staff_glyph::kOriscus;
        case HeadShape::Square:
            break;
    }
    return staff_glyph::kPunctum;
}

class StaffWriter {
public:
    StaffWriter(const Canvas& canvas, std::vector<StaffStep>& steps)
        : canvas_(canvas), steps_(&steps) {}

    void WriteTo(std::vector<StaffStep>& steps) { steps_ = &steps; }

    void Text(float x, float y, const CanvasFont& font, const std::string& text) {
        StaffStep step;
        step.x = x;
        step.y = y;
        step.font = font;
        step.text = text;
        steps_->push_back(std::move(step));
    }
    void Line(float x1, float y1, float x2, float y2, float thickness) {
        StaffStep step;
        step.kind = StaffStep::Kind::Line;
        step.x = x1;
        step.y = y1;
        step.points = {{x2, y2}};
        step.thickness = thickness;
        steps_->push_back(std::move(step));
    }
    // A glyph of the staff view with its baseline at y.
    void Glyph(float x, float y, const char* glyph) {
        Text(x, y - kStaffGlyphBaseline, kStaffGlyphFont, glyph);
    }
    void Event(StaffStep::Kind kind, float y = 0) {
        StaffStep step;
        step.kind = kind;
        step.y = y;
        steps_->push_back(std::move(step));
    }
    const Canvas& canvas() const { return canvas_; }

private:
    const Canvas& canvas_;
    std::vector<StaffStep>* steps_;
};

// Lays a chant's verse records out line by line.
class StaffFlow {
public:
    StaffFlow(const corpus::ChantRecord& chant, const corpus::NeumeCatalogue& catalogue,
              const StaffClef& clef, StaffWriter& out, StaffLayout& layout, float y)
        : chant_(chant),
          catalogue_(catalogue),
          clef_(clef),
          out_(out),
          layout_(layout),
          y_(y),
          height_(out.canvas().Height()),
          right_(out.canvas().Width() - kStaffRightMargin),
          lineHeight_(out.canvas().LineHeight(kStaffTextFont)) {}

    void Run() {
        const std::vector<PitchedNote> pitches = ChantPitches(chant_);
        std::size_t note = 0;
        x_ = kStaffFirstNote;
        for (std::size_t r = 0; r < chant_.VerseRecords.size(); ++r) {
            const corpus::VerseRecord& record = chant_.VerseRecords[r];
            if (r > 0 && record.NewPhrase) {
                Bar(record.NewVerse ? Piece::Kind::DoubleBar : Piece::Kind::Bar);
            }
            Syllable(record, pitches, note);
        }
        Bar(Piece::Kind::DoubleBar);
        Close(std::nullopt, x_);
        layout_.endY = y_;
    }

private:
    struct Prepared {
        NeumeShape shape;
        bool flat = false;  // a flat stands before the neume
        float flatPos = 0;
        float width = 0;
        std::vector<int> marks;  // per note: 1 horizontal episema, 2 mora, 3 vertical episema
    };

    // The marks of a neume's notes from its named detail's digits; "every note with an
    // episema" for the detail code 3.
    std::vector<int> MarksOf(const corpus::NeumeRecord& neume) const {
        std::vector<int> marks(neume.Notes.size(), 0);
        const int code = corpus::DetailCode(neume.Details);
        const int j = code - 4;
        if (code == 3) {
            std::fill(marks.begin(), marks.end(), 1);
        } else if (catalogue_.IsType(neume.TypeIndex) && j >= 1 && j <= corpus::kMaxNamedDetails &&
                   j <= catalogue_.DetailCounts[static_cast<std::size_t>(neume.TypeIndex)]) {
            const auto& digits = catalogue_.DetailDigits[static_cast<std::size_t>(neume.TypeIndex)]
                                                        [static_cast<std::size_t>(j)];
            for (std::size_t k = 0; k < marks.size() && k < corpus::kMaxNotesPerType; ++k) {
                marks[k] = digits[k + 1];
            }
        }
        return marks;
    }

    float Position(int step) const { return static_cast<float>(step - clef_.base); }

    std::vector<Prepared> Prepare(const corpus::VerseRecord& record,
                                  const std::vector<PitchedNote>& pitches, std::size_t& note) {
        std::vector<Prepared> out;
        bool lastBFlat = false;
        for (const corpus::NeumeRecord& neume : record.Neumes) {
            Prepared p;
            std::vector<float> pos;
            for (const corpus::NoteRecord& n : neume.Notes) {
                const PitchedNote& pitch = pitches[note++];
                pos.push_back(Position(pitch.step));
                if (corpus::PitchDegree(n.Letter) == 6) {
                    if (pitch.flat && !lastBFlat && !p.flat) {
                        p.flat = true;
                        p.flatPos = pos.back();
                    }
                    lastBFlat = pitch.flat;
                }
            }
            if (pos.empty()) {
                continue;
            }
            std::string signs =
                corpus::gabc::SignPattern(catalogue_.Name(neume.TypeIndex), neume.NoteCount());
            if (neume.MarkQ) {
                signs.front() = 'q';
            }
            if (neume.MarkL) {
                signs.back() = 'l';
            }
            p.shape = ShapeNeume(pos, signs);
            p.marks = MarksOf(neume);
            const bool mora = std::find(p.marks.begin(), p.marks.end(), 2) != p.marks.end();
            p.width = p.shape.width + (p.flat ? kFlatWidth : 0) + (mora ? kMoraRoom : 0);
            out.push_back(std::move(p));
        }
        return out;
    }

    void Syllable(const corpus::VerseRecord& record, const std::vector<PitchedNote>& pitches,
                  std::size_t& note) {
        std::vector<Prepared> neumes = Prepare(record, pitches, note);
        const float labelWidth =
            record.Label.empty() ? 0 : out_.canvas().TextWidth(kStaffTextFont, record.Label);
        float notesWidth = 0;
        for (const Prepared& p : neumes) {
            notesWidth += p.width + kNeumeGap;
        }
        const float firstCentre =
            neumes.empty() ? labelWidth / 2 : (neumes.front().flat ? kFlatWidth : 0) + kW / 2;
        // Within a word the labels keep room for the hyphen between them.
        const float hyphenWidth = out_.canvas().TextWidth(kStaffTextFont, kHyphen);
        auto startFor = [&](float x) {
            float start = x;
            if (!record.Label.empty()) {
                const float gap = wordGoesOn_ ? hyphenWidth + 2 * kLabelGap : kLabelGap;
                start = std::max(start, labelEnd_ + gap + labelWidth / 2 - firstCentre);
            }
            return start;
        };
        float start = startFor(x_);
        const float lineWidth = right_ - kCustosRoom - kStaffFirstNote;
        if (!line_.empty && start + std::max(notesWidth, labelWidth) > right_ - kCustosRoom &&
            notesWidth <= lineWidth) {
            Break(neumes.empty() ? std::nullopt
                                 : std::optional<float>(FirstPosition(neumes.front())));
            start = startFor(x_);
        }
        if (!record.Label.empty()) {
            Piece label;
            label.kind = Piece::Kind::Label;
            label.x = start + firstCentre - labelWidth / 2;
            label.text = record.Label;
            if (wordGoesOn_ && labelEnd_ > -std::numeric_limits<float>::max()) {
                // The hyphen centred between the syllables of one word on the same line.
                Hyphen((labelEnd_ + label.x - hyphenWidth) / 2);
            }
            line_.pieces.push_back(label);
            labelEnd_ = label.x + labelWidth;
            line_.empty = false;
            wordGoesOn_ = !record.WordEnd;
        }
        x_ = start;
        for (std::size_t k = 0; k < neumes.size(); ++k) {
            if (!line_.empty && k > 0 && x_ + neumes[k].width > right_ - kCustosRoom) {
                Break(FirstPosition(neumes[k]));  // a melisma longer than a line
            }
            Place(neumes[k], record.Neumes[k]);
            x_ += neumes[k].width + kNeumeGap;
        }
        x_ = std::max(x_ - kNeumeGap + kSyllableGap, labelEnd_ + kLabelGap);
        if (neumes.empty() && record.Label.empty()) {
            x_ = start;
        }
    }

    static float FirstPosition(const Prepared& p) {
        for (const Piece& piece : p.shape.pieces) {
            if (piece.kind == Piece::Kind::Head) {
                return piece.pos;
            }
        }
        return 0;
    }

    void Place(const Prepared& p, const corpus::NeumeRecord& record) {
        float x = x_;
        if (p.flat) {
            Piece flat;
            flat.kind = Piece::Kind::Flat;
            flat.x = x;
            flat.pos = p.flatPos;
            line_.pieces.push_back(flat);
            x += kFlatWidth;
        }
        std::size_t note = 0;
        for (Piece piece : p.shape.pieces) {
            piece.x += x;
            line_.pieces.push_back(piece);
            if (piece.kind == Piece::Kind::Head) {
                Ledgers(piece.x, piece.pos);
                const int mark = note < p.marks.size() ? p.marks[note] : 0;
                if (mark >= 1 && mark <= 3) {
                    Piece sign = piece;
                    sign.kind = mark == 1   ? Piece::Kind::Episema
                                : mark == 2 ? Piece::Kind::Mora
                                            : Piece::Kind::Ictus;
                    if (mark == 2) {
                        // After the neume, in the space of its note (above a note on a line).
                        sign.x = x + p.shape.width + 40;
                        sign.pos =
                            std::fmod(std::fabs(piece.pos), 2.0F) == 0 ? piece.pos + 1 : piece.pos;
                    }
                    line_.pieces.push_back(sign);
                }
                ++note;
            }
        }
        line_.low = std::min(line_.low, p.shape.low);
        line_.high = std::max(line_.high, p.shape.high);
        line_.empty = false;
        DisplayedNeume entry;
        entry.Neume = record;
        layout_.neumes.push_back(std::move(entry));
        line_.neumes.push_back(
            {layout_.neumes.size() - 1, x, x + p.shape.width, p.shape.low, p.shape.high});
    }

    void Ledgers(float x, float pos) {
        for (float ledger = 8; ledger <= pos; ledger += 2) {
            Piece p;
            p.kind = Piece::Kind::Ledger;
            p.x = x;
            p.pos = ledger;
            line_.pieces.push_back(p);
        }
        for (float ledger = -2; ledger >= pos; ledger -= 2) {
            Piece p;
            p.kind = Piece::Kind::Ledger;
            p.x = x;
            p.pos = ledger;
            line_.pieces.push_back(p);
        }
    }

    void Bar(Piece::Kind kind) {
        Piece bar;
        bar.kind = kind;
        bar.x = x_ - 0.3F * kW;
        line_.pieces.push_back(bar);
        line_.empty = false;
        x_ += kind == Piece::Kind::DoubleBar ? 0.5F * kW : 0.3F * kW;
    }

    void Hyphen(float x) {
        Piece hyphen;
        hyphen.kind = Piece::Kind::Label;
        hyphen.x = x;
        hyphen.text = kHyphen;
        line_.pieces.push_back(hyphen);
    }

    void Break(std::optional<float> custos) {
        if (wordGoesOn_ && labelEnd_ > -std::numeric_limits<float>::max()) {
            Hyphen(labelEnd_ + kLabelGap);  // a word broken over two lines
        }
        Close(custos, right_);
        line_ = StaffLine();
        x_ = kStaffFirstNote;
        labelEnd_ = -std::numeric_limits<float>::max();
    }

    // Writes the line that is filled, its staff running to staffEnd.
    void Close(std::optional<float> custos, float staffEnd) {
        if (custos) {
            line_.low = std::min(line_.low, *custos);
            line_.high = std::max(line_.high, *custos);
        }
        const float staffTop = y_ + std::max(0.0F, line_.high - 6) * kStaffHalf + kH / 2 + 40;
        const float staffBottom = staffTop + 3 * kStaffSpace;
        const float labelTop = staffBottom + std::max(0.0F, -line_.low) * kStaffHalf + kH / 2 + 40;
        float bottom = labelTop + lineHeight_;
        if (out_.canvas().IsPrinter()) {
            if (bottom > kStaffPageFoot && y_ > kTopAfterBreak) {
                out_.Event(StaffStep::Kind::NewPage);
                const float shift = kTopAfterBreak - y_;
                y_ = kTopAfterBreak;
                Close(custos, staffEnd, staffTop + shift, labelTop + shift);
                return;
            }
        } else if (bottom > height_ - 500) {
            out_.Event(StaffStep::Kind::Grow, bottom);
            height_ = GrownHeight(height_, bottom);
        }
        Close(custos, staffEnd, staffTop, labelTop);
    }

    void Close(std::optional<float> custos, float staffEnd, float staffTop, float labelTop) {
        const float staffBottom = staffTop + 3 * kStaffSpace;
        auto at = [&](float pos) { return staffBottom - pos * kStaffHalf; };
        for (int line = 0; line < 4; ++line) {
            const float y = staffBottom - static_cast<float>(line) * kStaffSpace;
            out_.Line(kStaffLeft, y, staffEnd, y, kStaffLineThickness);
        }
        Clef(at);
        for (const Piece& p : line_.pieces) {
            switch (p.kind) {
                case Piece::Kind::Head:
                    out_.Glyph(p.x, at(p.pos), HeadGlyph(p.shape));
                    break;
                case Piece::Kind::Stem:
                    out_.Line(p.x, at(p.pos), p.x, at(p.pos2), kStaffStemThickness);
                    break;
                case Piece::Kind::Ledger:
                    out_.Line(p.x - 40, at(p.pos), p.x + kW + 40, at(p.pos), kStaffLineThickness);
                    break;
                case Piece::Kind::Flat:
                    out_.Glyph(p.x + 7, at(p.pos), staff_glyph::kFlat);
                    break;
                case Piece::Kind::Bar:
                    out_.Line(p.x, at(6), p.x, at(0), kStaffStemThickness);
                    break;
                case Piece::Kind::DoubleBar:
                    out_.Line(p.x, at(6), p.x, at(0), kStaffStemThickness);
                    out_.Line(p.x + 60, at(6), p.x + 60, at(0), 40);
                    break;
                case Piece::Kind::Label:
                    out_.Text(p.x, labelTop, kStaffTextFont, p.text);
                    break;
                case Piece::Kind::Mora:
                    out_.Line(p.x, at(p.pos), p.x + 40, at(p.pos), 40);
                    break;
                case Piece::Kind::Episema:
                    out_.Line(p.x, at(p.pos) - kH / 2 - 30, p.x + kW, at(p.pos) - kH / 2 - 30, 16);
                    break;
                case Piece::Kind::Ictus:
                    out_.Line(p.x + kW / 2, at(p.pos) + kH / 2 + 20, p.x + kW / 2,
                              at(p.pos) + kH / 2 + 80, 14);
                    break;
            }
        }
        if (custos) {
            // A small head at the next note's pitch with a tail away from the staff's middle.
            out_.Glyph(staffEnd - 0.75F * kW, at(*custos),
                       *custos < 4 ? staff_glyph::kCustosUp : staff_glyph::kCustosDown);
        }
        for (const PlacedNeume& n : line_.neumes) {
            DisplayedNeume& entry = layout_.neumes[n.entry];
            entry.X = n.x0;
            entry.Y = staffTop;
            const float top = at(n.high) - kH / 2 - 40;
            const float foot = at(n.low) + kH / 2 + 40;
            entry.Box = {n.x0 - 30, top, n.x1 - n.x0 + 60, foot - top};
        }
        y_ = labelTop + lineHeight_ + kStaffSystemGap;
    }

    template <typename At>
    void Clef(At at) {
        const float pos = static_cast<float>(2 * (clef_.line - 1));
        out_.Glyph(kStaffLeft + 45, at(pos),
                   clef_.letter == 'f' ? staff_glyph::kClefF : staff_glyph::kClefC);
    }

    const corpus::ChantRecord& chant_;
    const corpus::NeumeCatalogue& catalogue_;
    StaffClef clef_;
    StaffWriter& out_;
    StaffLayout& layout_;
    float y_;
    float height_;
    float right_;
    float lineHeight_;
    float x_ = kStaffFirstNote;
    float labelEnd_ = -std::numeric_limits<float>::max();
    bool wordGoesOn_ = false;  // the last label placed does not end its word
    StaffLine line_;
};

struct ClefChoice {
    char letter;
    int line;
};
constexpr std::array<ClefChoice, 7> kClefOrder = {
    {{'c', 4}, {'c', 3}, {'f', 3}, {'c', 2}, {'f', 4}, {'c', 1}, {'f', 2}}};

}  // namespace

StaffClef ChooseClef(int lowest, int highest) {
    StaffClef best;
    int bestOutside = std::numeric_limits<int>::max();
    for (const ClefChoice& choice : kClefOrder) {
        // The bottom line's degree under the clef: the clef's line names c (0) or f (3).
        const int degree = ((choice.letter == 'c' ? 0 : 3) - 2 * (choice.line - 1)) % 7;
        const int bottomDegree = (degree + 7) % 7;
        // Bottom-line steps around the range, each tried.
        const int first = (lowest - 8) - (((lowest - 8) - bottomDegree) % 7 + 7) % 7;
        for (int base = first; base <= highest + 8; base += 7) {
            const int low = lowest - base;
            const int high = highest - base;
            const int outside = std::max(0, high - 7) + std::max(0, -1 - low);
            if (outside < bestOutside) {
                bestOutside = outside;
                best = {choice.letter, choice.line, base};
            }
        }
    }
    return best;
}

StaffLayout LayoutChantOnStaff(const corpus::ChantRecord& chant,
                               const corpus::NeumeCatalogue& catalogue, const Canvas& canvas,
                               ChantPlace place, float y) {
    StaffLayout layout;
    StaffWriter out(canvas, layout.title);
    const CanvasFont titleFont{kDefaultCanvasFont.Name, 10, false};
    // On the printer a title goes to a fresh page when no line of staff would fit under it.
    if (canvas.IsPrinter() && y > kStaffPageFoot - kTitleGap - kTitleRoom && y > kTopAfterBreak) {
        out.Event(StaffStep::Kind::NewPage);
        y = kTopAfterBreak;
    }
    if (canvas.IsPrinter() || !place.onlyChant) {
        const float top = !canvas.IsPrinter() && place.firstChant ? 0 : y;
        out.Text(0, top, titleFont, chant.FullName);
        y = top + kTitleGap;
    } else {
        y += 100;
    }
    out.WriteTo(layout.body);
    const std::vector<PitchedNote> pitches = ChantPitches(chant);
    if (pitches.empty()) {
        layout.endY = y;
        return layout;
    }
    int lowest = pitches.front().step;
    int highest = lowest;
    for (const PitchedNote& p : pitches) {
        lowest = std::min(lowest, p.step);
        highest = std::max(highest, p.step);
    }
    // The source's clef puts the first note where the source has it.
    const corpus::SourceClefRecord& source = chant.SourceClef;
    layout.clef = source.Known() ? StaffClef{source.Letter, source.Line,
                                             pitches.front().step - source.FirstNote}
                                 : ChooseClef(lowest, highest);
    StaffFlow(chant, catalogue, layout.clef, out, layout, y).Run();
    return layout;
}

void PaintStaffSteps(const std::vector<StaffStep>& steps, Canvas& canvas) {
    for (const StaffStep& step : steps) {
        switch (step.kind) {
            case StaffStep::Kind::Text:
                canvas.Font = step.font;
                canvas.CurrentX = step.x;
                canvas.CurrentY = step.y;
                canvas.PrintItems({{step.text, Separator::Semicolon}});
                break;
            case StaffStep::Kind::Line:
                canvas.DrawLine(step.x, step.y, step.points.front().x, step.points.front().y,
                                step.thickness);
                break;
            case StaffStep::Kind::NewPage:
                canvas.NewPage();
                break;
            case StaffStep::Kind::Grow:
                GrowCanvas(canvas, step.y);
                break;
        }
    }
}

}  // namespace tesselo::notation
