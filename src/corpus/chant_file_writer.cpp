#include "corpus/chant_file_writer.h"

#include <QString>
#include <charconv>
#include <cmath>

#include "common/safe_save.h"
#include "common/text_decoding.h"
#include "common/trim.h"

namespace tesselo::corpus {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kIntegerMax = 32767;

// Where the writer stands, for the error message.
struct Where {
    std::size_t chant = 0;
    const std::string* name = nullptr;
    std::size_t record = 0;
    std::size_t neume = 0;
    std::size_t note = 0;

    [[noreturn]] void Fail(const std::string& problem) const {
        std::string at = "chant " + std::to_string(chant);
        if (name != nullptr && !name->empty()) {
            at += " (" + *name + ")";
        }
        if (record > 0) {
            at += ", verse record " + std::to_string(record);
        }
        if (neume > 0) {
            at += ", neume " + std::to_string(neume);
        }
        if (note > 0) {
            at += ", note " + std::to_string(note);
        }
        throw ChantWriteError(at + ": " + problem);
    }
};

void Quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

const char* Boolean(bool value) { return value ? "#TRUE#" : "#FALSE#"; }

void Count(std::string& out, std::size_t count, const Where& where, const char* what) {
    if (count > kIntegerMax) {
        where.Fail(std::string("more ") + what + " than the file can hold (" +
                   std::to_string(kIntegerMax) + ")");
    }
    out += std::to_string(count);
}

// The text that reads back as a details value of DetailsKind below 1.
std::string FixedDetailText(const NeumeRecord& neume, const NeumeCatalogue& catalogue,
                            const Where& where) {
    if (!std::holds_alternative<std::int32_t>(neume.Details)) {
        where.Fail("a detail of details kind " + std::to_string(neume.DetailsKind) +
                   " must be a detail code, found \"" + DetailText(neume.Details) + "\"");
    }
    const std::int32_t code = std::get<std::int32_t>(neume.Details);
    static const char* const kLetters[] = {"", "c", "t", "e", "l"};
    if (code >= 0 && code <= 4) {
        return kLetters[code];
    }
    const int k = code - 4;
    const std::string& name = catalogue.DetailName(neume.TypeIndex, k);
    if (k >= 1 && k <= kMaxNamedDetails && !name.empty()) {
        // The reader tries the letters first (on the trimmed text) and then the names in
        // order, so the name must lead back to this k.
        bool unique = true;
        for (int j = 1; j < k; ++j) {
            unique = unique && catalogue.DetailName(neume.TypeIndex, j) != name;
        }
        const std::string_view trimmed = Trim(name);
        const bool letter =
            trimmed.empty() || trimmed == "c" || trimmed == "t" || trimmed == "e" || trimmed == "l";
        if (unique && !letter) {
            return name;
        }
    }
    where.Fail("the detail code " + std::to_string(code) + " has no detail name in type " +
               std::to_string(neume.TypeIndex) + " that reads back as it");
}

void FreeDetail(std::string& out, const DetailValue& value, const Where& where) {
    if (std::holds_alternative<std::int32_t>(value)) {
        out += std::to_string(std::get<std::int32_t>(value));
    } else if (std::holds_alternative<double>(value)) {
        const double d = std::get<double>(value);
        if (!std::isfinite(d)) {
            where.Fail("the detail is not a finite number");
        }
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        std::string text(buffer, result.ptr);
        // A real number must not read back as a whole one.
        if (text.find_first_of(".eE") == std::string::npos) {
            text += ".0";
        }
        out += text;
    } else if (const auto* text = std::get_if<CompactText>(&value)) {
        Quoted(out, text->View());
    }
}

void Note(std::string& out, const NoteRecord& note, const Where& where) {
    if (note.Relpos < 0 || static_cast<std::size_t>(note.Relpos) >= RelposCodes.size()) {
        where.Fail("the relative position " + std::to_string(note.Relpos) + " has no code");
    }
    if (note.Length < 0 || static_cast<std::size_t>(note.Length) >= LengthCodes.size()) {
        where.Fail("the length " + std::to_string(note.Length) + " has no code");
    }
    Quoted(out, RelposCodes[static_cast<std::size_t>(note.Relpos)]);
    out += ',';
    std::string length = LengthCodes[static_cast<std::size_t>(note.Length)];
    if (note.Letter != 0) {
        if (note.Letter <= 32 || note.Letter == 127 || note.Letter > 0x10FFFF ||
            (note.Letter >= 0xD800 && note.Letter <= 0xDFFF)) {
            where.Fail("the letter " + std::to_string(note.Letter) + " cannot be written");
        }
        length += ' ';
        length += FromCodePoint(static_cast<char32_t>(note.Letter));
    }
    Quoted(out, length);
}

void Neume(std::string& out, const NeumeRecord& neume, const NeumeCatalogue& catalogue,
           Where& where) {
    if (!catalogue.IsType(neume.TypeIndex)) {
        where.Fail("the neume type " + std::to_string(neume.TypeIndex) +
                   " is not in the catalogue");
    }
    const std::string& name = catalogue.Name(neume.TypeIndex);
    for (int i = 1; i < neume.TypeIndex; ++i) {
        if (catalogue.Name(i) == name) {
            where.Fail("the type name \"" + name + "\" of type " + std::to_string(neume.TypeIndex) +
                       " belongs to type " + std::to_string(i) + " too");
        }
    }
    Quoted(out, name);
    out += ',';
    out += Boolean(neume.MarkL);
    out += ',';
    out += Boolean(neume.MarkQ);
    out += ',';
    out += std::to_string(neume.DetailsKind);
    out += ',';
    if (neume.DetailsKind < 1) {
        Quoted(out, FixedDetailText(neume, catalogue, where));
    } else {
        FreeDetail(out, neume.Details, where);
    }
    out += ',';
    out += std::to_string(neume.Extra);
    out += ',';
    Quoted(out, neume.Annotation);
    out += ',';
    Count(out, neume.Notes.size(), where, "notes in a neume");
    out += kLineEnd;
    if (neume.Notes.empty()) {
        return;
    }
    for (std::size_t k = 0; k < neume.Notes.size(); ++k) {
        where.note = k + 1;
        if (k > 0) {
            out += ',';
        }
        Note(out, neume.Notes[k], where);
    }
    where.note = 0;
    out += kLineEnd;
}

}  // namespace

std::string FormatChantFile(const std::vector<ChantRecord>& chants,
                            const NeumeCatalogue& catalogue) {
    std::string out;
    Where where;
    Count(out, chants.size(), where, "chants");
    out += kLineEnd;
    for (std::size_t c = 0; c < chants.size(); ++c) {
        const ChantRecord& chant = chants[c];
        where = Where{c + 1, &chant.FullName};
        if (chant.VerseRecords.empty()) {
            where.Fail("a chant needs at least one verse record");
        }
        std::size_t notes = 0;
        for (const VerseRecord& record : chant.VerseRecords) {
            for (const NeumeRecord& neume : record.Neumes) {
                notes += neume.Notes.size();
            }
        }
        if (notes > kIntegerMax) {
            where.Fail("more notes than a chant can hold (" + std::to_string(kIntegerMax) + ")");
        }
        Quoted(out, chant.FullName);
        out += ',';
        Quoted(out, chant.ShortName);
        out += ',';
        Count(out, chant.VerseRecords.size(), where, "verse records");
        out += kLineEnd;
        for (std::size_t i = 0; i < chant.VerseRecords.size(); ++i) {
            const VerseRecord& record = chant.VerseRecords[i];
            where.record = i + 1;
            where.neume = 0;
            Quoted(out, record.Label);
            out += ',';
            out += Boolean(record.NewVerse);
            out += ',';
            out += Boolean(record.NewPhrase);
            out += ',';
            Count(out, record.Neumes.size(), where, "neumes in a verse record");
            out += kLineEnd;
            for (std::size_t j = 0; j < record.Neumes.size(); ++j) {
                where.neume = j + 1;
                Neume(out, record.Neumes[j], catalogue, where);
            }
        }
    }
    return out;
}

void WriteChantFile(const std::string& path, const std::vector<ChantRecord>& chants,
                    const NeumeCatalogue& catalogue) {
    const std::string text = FormatChantFile(chants, catalogue);
    if (const auto reason = SaveFileBytes(path, text)) {
        throw ChantWriteError("The chant file " + path + " cannot be written: " + *reason + ".");
    }
}

}  // namespace tesselo::corpus
