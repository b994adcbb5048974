// The staff view against the GABC sources: every note head read back from the
// recording canvas stands at the pitch its source file writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <variant>

#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus/gabc_reader.h"
#include "corpus/gabc_score.h"
#include "notation/recording_canvas.h"
#include "notation/staff_layout.h"
#include "testing/test_paths.h"

namespace tesselo::notation {
namespace {

const corpus::NeumeCatalogue& Bundled() {
    static const corpus::NeumeCatalogue catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    return catalogue;
}

// The diatonic step of each note the GABC source writes, from its staff letter and
// the clef in force (c at step 35 or f at step 31 on the clef's line), in order.
std::vector<int> SourceSteps(const corpus::gabc::Score& score) {
    std::vector<int> steps;
    int clefIndex = 1 + 2 * 4;
    int clefStep = 35;
    for (const corpus::gabc::Syllable& syllable : score.syllables) {
        for (const corpus::gabc::Element& element : syllable.elements) {
            if (const auto* clef = std::get_if<corpus::gabc::Clef>(&element)) {
                clefIndex = 1 + 2 * clef->staffLine;
                clefStep = clef->letter == 'f' ? 31 : 35;
            } else if (const auto* neume = std::get_if<corpus::gabc::Neume>(&element)) {
                for (const corpus::gabc::Note& note : neume->notes) {
                    const int index = note.position == 'p' ? 14 : note.position - 'a';
                    steps.push_back(clefStep + index - clefIndex);
                }
            }
        }
    }
    return steps;
}

struct DrawnHead {
    float position;  // staff position read from the canvas: 0 the bottom line, 6 the top
};

// True for the text of a note head glyph of the staff view.
bool IsHead(const RecordedItem& item) {
    if (item.kind != RecordedItem::Kind::Text || item.font.Name != kStaffGlyphFont.Name) {
        return false;
    }
    for (const char* head :
         {staff_glyph::kPunctum, staff_glyph::kLiquescent, staff_glyph::kInclinatum,
          staff_glyph::kQuilisma, staff_glyph::kOriscus}) {
        if (item.text == head) {
            return true;
        }
    }
    return false;
}

// The note heads of a staff drawing in drawing order: every head glyph, at its
// baseline, counted from the bottom line of the staff drawn last before it (the staff
// lines being the horizontal lines from the staff's left edge, four to a staff; ledger
// lines start beside their heads).
std::vector<DrawnHead> ReadHeads(const RecordingCanvas& canvas) {
    std::vector<DrawnHead> heads;
    std::vector<float> lines;
    for (const RecordedItem& item : canvas.Items()) {
        if (item.kind == RecordedItem::Kind::Line && item.points[0].y == item.points[1].y &&
            item.points[0].x == kStaffLeft) {
            if (lines.size() == 4) {
                lines.clear();
            }
            lines.push_back(item.points[0].y);
        } else if (IsHead(item)) {
            EXPECT_EQ(lines.size(), 4u) << "a head before its staff";
            const float bottomLine = *std::max_element(lines.begin(), lines.end());
            const float topLine = *std::min_element(lines.begin(), lines.end());
            const float half = (bottomLine - topLine) / 6;
            heads.push_back({(bottomLine - (item.y + kStaffGlyphBaseline)) / half});
        }
    }
    return heads;
}

int Degree(int step) { return ((step % 7) + 7) % 7; }

TEST(StaffPitches, TheGradualesFirstTenChantsStandAtTheirSourcePitches) {
    const auto shared = tesselo::testing::SharedDataDir();
    if (!shared) {
        GTEST_SKIP() << "no shared data";
    }
    std::vector<std::string> files = tesselo::testing::GradualeFiles();
    ASSERT_GE(files.size(), 10u);
    files.resize(10);
    for (const std::string& file : files) {
        SCOPED_TRACE(std::filesystem::path(file).filename().string());
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(file, bytes));
        const std::string text = DecodeFileText(bytes);
        const std::vector<int> source = SourceSteps(corpus::gabc::ParseScore(text, file));
        const corpus::ChantRecord chant = corpus::ParseGabc(text, file, Bundled()).chant;

        RecordingCanvas printer = RecordingCanvas::Printer();
        const StaffLayout layout = LayoutChantOnStaff(chant, Bundled(), printer, {}, 0);
        PaintStaffSteps(layout.title, printer);
        PaintStaffSteps(layout.body, printer);
        const std::vector<DrawnHead> heads = ReadHeads(printer);
        ASSERT_EQ(heads.size(), source.size());

        // The clef the drawing shows names the bottom line's step; every head then
        // stands on the source's pitch name, and the source's steps keep their sizes.
        const char clefName = layout.clef.letter;
        const int clefPosition = 2 * (layout.clef.line - 1);
        const int clefDegree = clefName == 'c' ? 0 : 3;
        int octaveShift = 0;
        for (std::size_t k = 0; k < heads.size(); ++k) {
            SCOPED_TRACE("note " + std::to_string(k + 1));
            const float position = heads[k].position;
            const int rounded = static_cast<int>(std::lround(position));
            ASSERT_NEAR(position, static_cast<float>(rounded), 0.01F);
            ASSERT_EQ(Degree(clefDegree + rounded - clefPosition), Degree(source[k]));
            const int shift = source[k] - rounded;
            if (k == 0) {
                octaveShift = shift;
            }
            ASSERT_EQ(shift, octaveShift) << "the step from the note before differs";
        }
    }
}

}  // namespace
}  // namespace tesselo::notation
