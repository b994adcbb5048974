#include "notation/highlighting.h"

#include <cmath>

namespace tesselo::notation {
namespace {

// Index (from 1) of the entry nearest to the pointer along one axis.
template <typename Coordinate>
int Nearest(const std::vector<DisplayedNeume>& entries, float pointer, Coordinate coordinate) {
    int best = 0;
    double bestDistance = 1000000;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].Box.w > 0) {
            continue;  // found by its box
        }
        const double distance =
            std::fabs(static_cast<double>(pointer) - static_cast<double>(coordinate(entries[k])));
        if (distance < bestDistance) {
            best = static_cast<int>(k) + 1;
            bestDistance = std::nearbyint(distance);  // the default rounding: halves to even
        }
    }
    return best;
}

DisplayedNeume& Entry(ChantWindowState& window, int index) {
    return window.DisplayedNeumes[static_cast<std::size_t>(index - 1)];
}

void Toggle(ChantWindowState& window, WindowPort& port, int index) {
    DisplayedNeume& entry = Entry(window, index);
    entry.Highlighted = !entry.Highlighted;
    InvertNeumeBox(port, entry);
}

}  // namespace

int EntryUnderPointer(const ChantWindowState& window, float x, float y) {
    const auto& entries = window.DisplayedNeumes;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const NeumeBox& box = entries[k].Box;
        if (box.w > 0 && x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h) {
            return static_cast<int>(k) + 1;
        }
    }
    const int ix = Nearest(entries, x, [](const DisplayedNeume& e) { return e.X; });
    const int iy = Nearest(entries, y, [](const DisplayedNeume& e) { return e.Y; });
    if (ix == 0 || iy == 0) {
        return 0;
    }
    const float column = entries[static_cast<std::size_t>(ix - 1)].X;
    const float row = entries[static_cast<std::size_t>(iy - 1)].Y;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].Box.w == 0 && entries[k].X == column && entries[k].Y == row) {
            return static_cast<int>(k) + 1;
        }
    }
    return 0;
}

void InvertNeumeBox(WindowPort& port, const DisplayedNeume& entry) {
    if (entry.Box.w > 0) {
        port.InvertBox(entry.Box.x, entry.Box.y, entry.Box.w, entry.Box.h);
        return;
    }
    const float left = std::nearbyint(entry.X) - 50;
    const float top = std::nearbyint(entry.Y) - 100;
    port.InvertBox(left, top, 400, 400);
}

const DisplayedNeume* MarkEntries(ChantWindowState& window, WindowPort& port,
                                  const std::vector<int>& entries) {
    const DisplayedNeume* first = nullptr;
    for (const int e : entries) {
        if (e < 1 || e > static_cast<int>(window.DisplayedNeumes.size())) {
            continue;
        }
        DisplayedNeume& entry = window.DisplayedNeumes[static_cast<std::size_t>(e - 1)];
        if (!entry.Highlighted) {
            entry.Highlighted = true;
            InvertNeumeBox(port, entry);
        }
        first = first == nullptr ? &entry : first;
    }
    return first;
}

void ChantWindowMouseDown(ChantWindowState& window, WindowPort& port, float x, float y) {
    if (window.DisplayedNeumes.empty()) {
        return;
    }
    window.PressedIndex = EntryUnderPointer(window, x, y);
    if (window.PressedIndex == 0) {
        return;
    }
    Toggle(window, port, window.PressedIndex);
}

void ChantWindowMouseUp(ChantWindowState& window, WindowPort& port, float x, float y) {
    const int j = EntryUnderPointer(window, x, y);
    const int pressed = window.PressedIndex;
    const int count = static_cast<int>(window.DisplayedNeumes.size());
    if (pressed == 0 || j == 0 || pressed > count || j > count) {
        return;
    }
    if (pressed < j) {
        for (int k = pressed + 1; k <= j; ++k) {
            Toggle(window, port, k);
        }
    } else {
        for (int k = j; k <= pressed - 1; ++k) {
            Toggle(window, port, k);
        }
    }
}

std::vector<corpus::NeumeRecord> ReadHighlightedNeumes(const ChantWindowState& window) {
    std::vector<corpus::NeumeRecord> neumes;
    for (const DisplayedNeume& entry : window.DisplayedNeumes) {
        if (entry.Highlighted) {
            neumes.push_back(entry.Neume);
        }
    }
    return neumes;
}

}  // namespace tesselo::notation
