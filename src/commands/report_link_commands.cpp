#include "commands/report_link_commands.h"

#include <algorithm>
#include <string>

#include "commands/chant_commands.h"
#include "notation/highlighting.h"

namespace tesselo::commands {
namespace {

// How far above the first marked neume the view starts, so that its line's title or
// the line before stays in sight.
constexpr float kViewAboveMark = 1000;

// The link's chant, or nullptr when it is not the chant the report showed.
const corpus::ChantRecord* LinkedChant(const Workspace& ws, const notation::ReportLink& link) {
    const corpus::ChantRecord* chant = nullptr;
    if (link.source == notation::ReportLink::Source::SearchedChant) {
        const auto& searched = ws.search.SearchedChants;
        const bool found = link.chant >= 1 && link.chant <= static_cast<int>(searched.size()) &&
                           link.chant <= static_cast<int>(ws.search.MatchFound.size()) &&
                           ws.search.MatchFound[static_cast<std::size_t>(link.chant - 1)];
        const auto& kept = searched[static_cast<std::size_t>(link.chant - 1)].whole;
        chant = found ? kept.get() : nullptr;
    } else if (link.chant >= 1 && link.chant <= ws.corpus.ChantCount()) {
        chant = &ws.corpus.Chant(link.chant);
    }
    if (chant == nullptr || chant->FullName != link.fullName) {
        return nullptr;
    }
    const int count = static_cast<int>(chant->NeumeSeq.size());
    const bool inside = std::all_of(link.neumes.begin(), link.neumes.end(),
                                    [count](int d) { return d >= 1 && d <= count; });
    return inside ? chant : nullptr;
}

}  // namespace

void OpenLinkedChant(Workspace& ws, Ui& ui, const notation::ReportLink& link,
                     notation::WindowPort& report) {
    const BusyScope busy(ui);
    const corpus::ChantRecord* chant = LinkedChant(ws, link);
    if (chant == nullptr) {
        std::string text = kLinkedChantGone;
        text.replace(text.find("%s"), 2, link.fullName);
        ui.Message(text);
        return;
    }
    // A chant of the corpus is drawn as one, so that the window draws it again when resized.
    const int corpusChant =
        link.source == notation::ReportLink::Source::SearchedChant ? 0 : link.chant;
    DisplayGivenChant(ws, ui, *chant, corpusChant, report);
    if (const notation::DisplayedNeume* first =
            notation::MarkEntries(ws.chantWindow, report, link.neumes)) {
        const float top = first->Box.w > 0 ? first->Box.y : first->Y;
        report.ScrollTo(0, std::max(0.0F, top - kViewAboveMark));
    }
}

}  // namespace tesselo::commands
