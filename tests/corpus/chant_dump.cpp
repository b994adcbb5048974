#include "chant_dump.h"

#include <sstream>
#include <variant>

namespace tesselo::corpus::testing {
namespace {

std::string DetailDump(const DetailValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return "empty";
    }
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return "int " + std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        std::ostringstream s;
        s << "real " << *d;
        return s.str();
    }
    return "text \"" + std::get<CompactText>(value).str() + "\"";
}

template <typename T>
std::string List(const std::vector<T>& values) {
    std::string s;
    for (const T& v : values) {
        s += " " + std::to_string(v);
    }
    return s;
}

}  // namespace

std::string DumpChants(const std::vector<ChantRecord>& chants) {
    std::ostringstream out;
    for (std::size_t c = 0; c < chants.size(); ++c) {
        const ChantRecord& chant = chants[c];
        out << "chant " << c + 1 << " \"" << chant.FullName << "\" \"" << chant.ShortName
            << "\" records " << chant.VerseRecordCount() << " derived " << chant.Derived << "\n";
        for (const VerseRecord& r : chant.VerseRecords) {
            out << "  record " << r.Index << " \"" << r.Label << "\" verse " << r.NewVerse
                << " phrase " << r.NewPhrase << " neumes " << r.NeumeCount() << "\n";
            for (const NeumeRecord& n : r.Neumes) {
                out << "    neume " << n.Position << " type " << n.TypeIndex << " l " << n.MarkL
                    << " q " << n.MarkQ << " kind " << n.DetailsKind << " details "
                    << DetailDump(n.Details) << " extra " << n.Extra << " annotation \""
                    << n.Annotation << "\" notes " << n.NoteCount() << "\n";
                for (const NoteRecord& k : n.Notes) {
                    out << "      note " << k.Index << " relpos " << k.Relpos << " length "
                        << k.Length << " letter " << k.Letter << "\n";
                }
            }
        }
        out << "  VerseRecordCounts" << List(chant.VerseRecordCounts) << "\n";
        out << "  VerseRecordEnds" << List(chant.VerseRecordEnds) << "\n";
        out << "  VerseNeumeCounts" << List(chant.VerseNeumeCounts) << "\n";
        out << "  VerseNeumeEnds" << List(chant.VerseNeumeEnds) << "\n";
        out << "  VerseNoteCounts" << List(chant.VerseNoteCounts) << "\n";
        out << "  VerseNoteEnds" << List(chant.VerseNoteEnds) << "\n";
        out << "  NeumeSeq.TypeIndexes" << List(chant.NeumeSeq.TypeIndexes) << "\n";
        out << "  NeumeSeq.RecordIndexes" << List(chant.NeumeSeq.RecordIndexes) << "\n";
        out << "  NeumeSeq.Positions" << List(chant.NeumeSeq.Positions) << "\n";
        out << "  NoteSeq.RelposIndexes" << List(chant.NoteSeq.RelposIndexes) << "\n";
        out << "  NoteSeq.RecordIndexes" << List(chant.NoteSeq.RecordIndexes) << "\n";
        out << "  NoteSeq.NeumePositions" << List(chant.NoteSeq.NeumePositions) << "\n";
        out << "  NoteSeq.NoteIndexes" << List(chant.NoteSeq.NoteIndexes) << "\n";
    }
    return out.str();
}

}  // namespace tesselo::corpus::testing
