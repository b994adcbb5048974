#include "notation/staff_drawing.h"

namespace tesselo::notation {

StaffLayout DrawChantOnStaff(const corpus::ChantRecord& chant,
                             const corpus::NeumeCatalogue& catalogue, Destination to,
                             ChantPlace place, float& y) {
    Canvas& canvas = to.Drawing();
    StaffLayout layout = LayoutChantOnStaff(chant, catalogue, canvas, place, y);
    WindowPort* opened = place.onlyChant || place.firstChant ? to.Window() : nullptr;
    if (opened != nullptr) {
        canvas.Cls();
        opened->ScrollTo(0, 0);
        opened->SetCaption(place.onlyChant ? chant.FullName : "");
    }
    PaintStaffSteps(layout.title, canvas);
    if (opened != nullptr) {
        opened->Show();
    }
    PaintStaffSteps(layout.body, canvas);
    if (to.Window() == nullptr && place.lastChant) {
        canvas.EndDoc();
    }
    y = layout.endY;
    return layout;
}

void RecordStaffNeumes(const StaffLayout& layout, ChantPlace place,
                       std::vector<DisplayedNeume>& displayed) {
    if (place.onlyChant || place.firstChant) {
        displayed.clear();
    }
    displayed.insert(displayed.end(), layout.neumes.begin(), layout.neumes.end());
}

}  // namespace tesselo::notation
