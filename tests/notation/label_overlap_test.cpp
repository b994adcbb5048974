// The neume view: no two texts of a chant drawing overprint each other, glyphs, marks,
// detail labels, annotations, syllables and margin numbers alike; on a chant made to
// show the faults, and on the chants of the GregoBase Graduale in ../shared/data,
// converted with the GABC importer over the bundled catalogue (skipped when the data is
// absent).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus/gabc_import.h"
#include "notation/chant_drawing.h"
#include "notation/neume_drawing.h"
#include "notation/recording_canvas.h"
#include "notation_fixtures.h"
#include "testing/test_paths.h"

namespace tesselo::notation {
namespace {

struct TextBox {
    float left, top, right, bottom;
    std::string text;
};

bool Overlap(const TextBox& a, const TextBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Where a text item puts ink. A glyph of the neume font at 12 points keeps to its cell
// (neume_drawing.h); the episema mark, at 10 points, is a stroke over the neume's first
// head; any other text is its characters by the recording canvas's metrics, without the
// blanks at its ends, which print nothing.
std::optional<TextBox> InkOf(const RecordedItem& item, const corpus::NeumeCatalogue& catalogue) {
    if (item.font.Name == catalogue.FontName && item.font.Size == 12) {
        return TextBox{item.x, item.y + kGlyphCellTop, item.x + kGlyphCellRight,
                       item.y + kGlyphCellBottom, item.text};
    }
    if (item.font.Name == catalogue.FontName) {
        return TextBox{item.x + kEpisemaMarkLeft, item.y + kEpisemaMarkTop,
                       item.x + kEpisemaMarkRight, item.y + kEpisemaMarkBottom, item.text};
    }
    const std::u32string chars = ToCodePoints(item.text);
    const auto first = chars.find_first_not_of(U' ');
    if (first == std::u32string::npos) {
        return std::nullopt;
    }
    const auto last = chars.find_last_not_of(U' ');
    const float em = item.font.Size * 10;  // a character of the recording canvas
    return TextBox{item.x + em * static_cast<float>(first), item.y,
                   item.x + em * static_cast<float>(last + 1), item.y + item.font.Size * 20,
                   item.text};
}

// The texts of the chant drawn at the width that overprint another, described.
std::vector<std::string> Overprints(const corpus::ChantRecord& chant,
                                    const corpus::NeumeCatalogue& catalogue, float width) {
    RecordingCanvas canvas = RecordingCanvas::Window(width);
    float y = 0;
    DrawChant(chant, catalogue, Destination::OnWindow(canvas), {}, y);
    std::vector<TextBox> boxes;
    for (const RecordedItem& item : canvas.Texts()) {
        if (const auto box = InkOf(item, catalogue)) {
            boxes.push_back(*box);
        }
    }
    std::vector<std::string> found;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            if (Overlap(boxes[a], boxes[b])) {
                std::ostringstream text;
                text << chant.FullName << " at width " << width << ": \"" << boxes[a].text
                     << "\" at " << boxes[a].left << "," << boxes[a].top << " and \""
                     << boxes[b].text << "\" at " << boxes[b].left << "," << boxes[b].top;
                found.push_back(text.str());
            }
        }
    }
    return found;
}

TEST(ChantLabels, MarksDetailsAndAnnotationsStandApart) {
    using namespace notation::testing;
    corpus::VerseRecord record = Record("Ky", 6);
    record.Neumes[0].Annotation = "ms. Einsiedeln 121";  // longer than a neume's step
    record.Neumes[1].Annotation = "alt";
    record.Neumes[2].MarkQ = record.Neumes[2].MarkL = true;  // both letters, no mark glyph
    record.Neumes[3] = Neume(1, 5);                          // "joined" after a mark letter
    record.Neumes[3].MarkQ = true;
    record.Neumes[4] = Neume(3, 6);  // a named detail label, then an annotation
    record.Neumes[4].Annotation = "var.";
    record.Neumes[5] = Neume(1, 3);  // the episema mark, then an annotation
    record.Neumes[5].Annotation = "E";
    const corpus::ChantRecord chant = Chant("Labels", {record, Record("ri", 3)});
    for (const float width : {kChantWindowWidth, 2000.0f}) {
        EXPECT_EQ(Overprints(chant, TestCatalogue(), width), std::vector<std::string>{});
    }
}

TEST(ChantLabels, NoTwoTextsOfAGradualeChantOverprintEachOther) {
    const std::vector<std::string> files = tesselo::testing::GradualeFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no GregoBase Graduale in ../shared/data";
    }
    const corpus::NeumeCatalogue catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    std::set<std::string> taken;
    const auto chants = corpus::ImportGabcFiles(files, catalogue, taken, 32767).chants;
    ASSERT_GT(chants.size(), 400u);

    std::vector<std::string> found;
    for (const corpus::ChantRecord& chant : chants) {
        // The chant window at its first width, and a narrow one where more lines wrap.
        for (const float width : {kChantWindowWidth, 5000.0f}) {
            const std::vector<std::string> more = Overprints(chant, catalogue, width);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    found.resize(std::min<std::size_t>(found.size(), 10));
    EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
}  // namespace tesselo::notation
