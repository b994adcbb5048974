#include "corpus/records.h"

#include <cmath>

#include "common/number_format.h"

namespace tesselo::corpus {

int DetailCode(const DetailValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return *i;
    }
    return 0;
}

std::string DetailText(const DetailValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        return FormatFileNumber(*d);
    }
    if (const auto* s = std::get_if<CompactText>(&value)) {
        return s->str();
    }
    return {};
}

namespace {
const std::string kEmpty;
}

Integer NeumeCatalogue::Glyph(int type, int slot) const {
    if (type < 0 || type >= static_cast<int>(GlyphSlots.size()) || slot < kFirstGlyphSlot ||
        slot > kLastGlyphSlot) {
        return 0;
    }
    return GlyphSlots[static_cast<std::size_t>(type)]
                     [static_cast<std::size_t>(slot - kFirstGlyphSlot)];
}

const std::string& NeumeCatalogue::Name(int type) const {
    if (type < 0 || type >= static_cast<int>(Names.size())) {
        return kEmpty;
    }
    return Names[static_cast<std::size_t>(type)];
}

int NeumeCatalogue::TemplateNoteCount(int type) const {
    if (type < 0 || type >= static_cast<int>(Types.size())) {
        return 0;
    }
    return Types[static_cast<std::size_t>(type)].NoteCount();
}

const std::string& NeumeCatalogue::DetailName(int type, int j) const {
    if (type < 0 || type >= static_cast<int>(DetailNames.size()) || j < 0 || j > kMaxNamedDetails) {
        return kEmpty;
    }
    return DetailNames[static_cast<std::size_t>(type)][static_cast<std::size_t>(j)];
}

void NeumeCatalogue::Resize(int n) {
    const auto size = static_cast<std::size_t>(n) + 1;
    TypeCount = static_cast<Integer>(n);
    Names.assign(size, {});
    Types.assign(size, {});
    DetailCounts.assign(size, 0);
    DetailNames.assign(size, {});
    GlyphSlots.assign(size, {});
    DetailDigits.assign(size, {});
}

Integer RelposOf(int semitones) {
    switch (semitones) {
        case 0:
            return 3;  // =
        case 1:
            return 8;  // .5+
        case -1:
            return 9;  // .5-
        case 2:
            return 1;  // +
        case -2:
            return 5;  // -
        default:
            return semitones > 0 ? Integer{6} : Integer{7};  // ++ / --
    }
}

int PitchDegree(std::int32_t letter) {
    if (letter >= 'A' && letter <= 'G') {
        letter = letter - 'A' + 'a';
    }
    switch (letter) {
        case 'c':
            return 0;
        case 'd':
            return 1;
        case 'e':
            return 2;
        case 'f':
            return 3;
        case 'g':
            return 4;
        case 'a':
            return 5;
        case 'b':
            return 6;
        default:
            return -1;
    }
}

}  // namespace tesselo::corpus
