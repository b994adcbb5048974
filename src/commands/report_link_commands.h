#pragma once

#include "commands/workspace.h"
#include "common/ui.h"
#include "notation/report_links.h"
#include "notation/window_port.h"

namespace tesselo::commands {

// Said when a link's chant is no longer what the report showed (other chants were
// loaded, or another search replaced the results); %s stands for the chant's name.
inline constexpr const char* kLinkedChantGone =
    "The chant \"%s\" of this report is no longer at hand; run the report again to open it.";

// A click on a report link: the link's chant drawn alone on the chant window in the view
// the last Display command used (DisplayGivenChant), with the link's neumes marked as a
// press marks them, scrolled so that the first of them is in view. A match opens the
// chant as it was searched; a cluster member the loaded chant, only when it is still the
// one the report named. In the busy state.
void OpenLinkedChant(Workspace& ws, Ui& ui, const notation::ReportLink& link,
                     notation::WindowPort& report);

}  // namespace tesselo::commands
