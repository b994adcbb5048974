#include "corpus/chant_file.h"

#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

#include "common/text_decoding.h"
#include "common/trim.h"

namespace tesselo::corpus {
namespace {

// Vectors are reserved from the counts in the file, but never beyond this, so that
// a count that the file does not live up to costs nothing.
constexpr std::size_t kMaxReserve = 4096;

std::size_t Reserve(int count) { return std::min(static_cast<std::size_t>(count), kMaxReserve); }

// While chants are read on several threads, each thread's heap grows in large steps:
// in steps of a page, the threads spend most of their time waiting on one another to
// change the address space. Back to the usual step when reading ends.
class QuickHeapGrowth {
public:
    QuickHeapGrowth() {
#ifdef __GLIBC__
        mallopt(M_TOP_PAD, 64 << 20);
#endif
    }
    QuickHeapGrowth(const QuickHeapGrowth&) = delete;
    QuickHeapGrowth& operator=(const QuickHeapGrowth&) = delete;
    ~QuickHeapGrowth() {
#ifdef __GLIBC__
        mallopt(M_TOP_PAD, 128 << 10);
#endif
    }
};

// The first code point of a UTF-8 text that is not empty.
std::int32_t FirstCodePoint(std::string_view text) {
    const auto c = static_cast<unsigned char>(text[0]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::int32_t cp = extra == 0   ? c
                      : extra == 1 ? (c & 0x1F)
                      : extra == 2 ? (c & 0x0F)
                                   : (c & 0x07);
    for (int k = 1; k <= extra && static_cast<std::size_t>(k) < text.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[static_cast<std::size_t>(k)]) & 0x3F);
    }
    return cp;
}

// Resolves the texts of a chant file against the catalogue and the code lists.
class Lookups {
public:
    explicit Lookups(const NeumeCatalogue& catalogue) : catalogue_(catalogue) {
        for (int i = 1; i <= catalogue.TypeCount; ++i) {
            // The first type of a name wins, as a search from Names[1] on would find.
            typeOfName_.try_emplace(catalogue.Name(i), static_cast<Integer>(i));
        }
    }

    // TypeIndex of a neume name; 0 when the catalogue has no such type.
    Integer TypeIndex(std::string_view name) const {
        const auto it = typeOfName_.find(name);
        return it == typeOfName_.end() ? Integer{0} : it->second;
    }

    // The detail code of a detail text read with DetailsKind below 1; false when it
    // matches nothing.
    bool DetailCode(Integer typeIndex, std::string_view asRead, std::int32_t& code) const {
        // The letters are tried with the spaces (not the tabs) at both ends left out.
        const std::string_view trimmed = Trim(asRead, " ");
        if (trimmed.empty()) {
            code = 0;
            return true;
        }
        if (trimmed.size() == 1) {
            switch (trimmed[0]) {
                case 'c':
                    code = 1;
                    return true;
                case 't':
                    code = 2;
                    return true;
                case 'e':
                    code = 3;
                    return true;
                case 'l':
                    code = 4;
                    return true;
                default:
                    break;
            }
        }
        for (int k = 1; k <= kMaxNamedDetails; ++k) {
            if (catalogue_.DetailName(typeIndex, k) == asRead) {
                code = k + 4;
                return true;
            }
        }
        return false;
    }

    static bool Relpos(std::string_view text, Integer& relpos) {
        for (std::size_t i = 0; i < RelposCodes.size(); ++i) {
            if (RelposCodes[i] == text) {
                relpos = static_cast<Integer>(i);
                return true;
            }
        }
        return false;
    }

    static bool Length(std::string_view text, Integer& length) {
        for (std::size_t i = 0; i < LengthCodes.size(); ++i) {
            if (LengthCodes[i] == text) {
                length = static_cast<Integer>(i);
                return true;
            }
        }
        return false;
    }

private:
    const NeumeCatalogue& catalogue_;
    std::unordered_map<std::string_view, Integer> typeOfName_;
};

// Where the reader stands, to name it when reading stops.
struct Place {
    int chant = 0;  // within the file
    std::string name;
    int record = 0;
    int neume = 0;
    int note = 0;

    std::string Describe() const { return chant == 0 ? std::string() : " (" + Named() + ")"; }

    // "chant C "NAME", verse record R, neume N, note K", as far as reading got.
    std::string Named() const {
        std::string s = "chant " + std::to_string(chant);
        if (!name.empty()) {
            s += " " + QuoteField(name);
        }
        if (record > 0) {
            s += ", verse record " + std::to_string(record);
        }
        if (neume > 0) {
            s += ", neume " + std::to_string(neume);
        }
        if (note > 0) {
            s += ", note " + std::to_string(note);
        }
        return s;
    }
};

// A count from minimum to the top of the Integer range.
int CountOf(const FieldReader& in, const Field& f, std::string_view what, int minimum) {
    std::int64_t v = 0;
    if (!ParseWholeNumber(f.text, v)) {
        in.Fail(f, std::string(what) + " must be a whole number, found " + QuoteField(f.text));
    }
    if (v < minimum || v > 32767) {
        in.Fail(f, std::string(what) + " is out of range (" + std::to_string(minimum) +
                       " to 32767): " + std::to_string(v));
    }
    return static_cast<int>(v);
}

int ReadCount(FieldReader& in, std::string_view what, int minimum) {
    return CountOf(in, in.Next(what), what, minimum);
}

class ChantFileParser {
public:
    ChantFileParser(std::string_view text, const std::string& fileName,
                    const NeumeCatalogue& catalogue, const LookupMessageAt& onLookupFailure)
        : in_(text, fileName), lookups_(catalogue), onLookupFailure_(onLookupFailure) {}

    std::vector<ChantRecord> Parse(int chantsLoaded) {
        try {
            const int n = ReadChantCount(chantsLoaded);
            // Every chant takes at least 16 characters, so the text bounds what a count
            // that the file does not live up to can reserve.
            std::vector<ChantRecord> chants;
            chants.reserve(std::min(static_cast<std::size_t>(n), in_.Size() / 16 + 1));
            for (int c = 1; c <= n; ++c) {
                place_ = Place{c, {}, 0, 0, 0};
                ReadChant(chants.emplace_back());
            }
            return chants;
        } catch (const InputError& e) {
            throw InputError(e.file, e.line, e.unit, e.position, e.problem + place_.Describe());
        }
    }

    // Field 1, the number of chants, checked against the chants already loaded.
    int ReadChantCount(int chantsLoaded) {
        const Field countField = in_.Next("the number of chants");
        std::int64_t n = 0;
        if (!ParseWholeNumber(countField.text, n)) {
            in_.Fail(countField, "the number of chants must be a whole number, found " +
                                     QuoteField(countField.text));
        }
        // The count may pass the Integer range: the corpus holds any number of chants.
        if (n < 0 || n > kMaxChantsInCorpus) {
            in_.Fail(countField, "the number of chants is out of range (0 to " +
                                     std::to_string(kMaxChantsInCorpus) +
                                     "): " + std::to_string(n));
        }
        if (chantsLoaded + n > kMaxChantsInCorpus) {
            in_.Fail(countField, "the file holds " + std::to_string(n) + " chants; with the " +
                                     std::to_string(chantsLoaded) +
                                     " already loaded that is more than " +
                                     std::to_string(kMaxChantsInCorpus));
        }
        return static_cast<int>(n);
    }

    // A lookup message kept for later, with its place counted within one share.
    struct Deferred {
        const char* message;
        Place place;
    };

    // Reads the chants of one share of the text: from `from` (0: after the count, which
    // the caller has read) while the next field starts before `to` and the text goes
    // on, keeping the lookup messages in `messages`. Returns where reading stopped.
    std::size_t ReadShare(std::size_t from, std::size_t to, std::vector<ChantRecord>& chants,
                          std::vector<Deferred>& messages) {
        deferred_ = &messages;
        if (from > 0) {
            in_.MoveTo(from);
        }
        chants.reserve((to - std::min(to, from)) / 2048 + 1);
        for (int c = 1; in_.Position() < to && !in_.AtEnd(); ++c) {
            place_ = Place{c, {}, 0, 0, 0};
            ReadChant(chants.emplace_back());
        }
        return in_.EmptyFieldAhead() ? std::string_view::npos : in_.Position();
    }

private:
    void ReadChant(ChantRecord& chant) {
        chant.FullName = in_.ReadName("the full name");
        place_.name = chant.FullName;
        chant.ShortName = in_.ReadName("the short name");
        const Field countField = in_.Next("the number of verse records");
        if (countField.text == "0") {
            in_.Fail(countField,
                     "the chant has no verse records (their number is 0, it must be at least 1)");
        }
        const int r = CountOf(in_, countField, "the number of verse records", 1);
        chant.VerseRecords.reserve(Reserve(r));
        notesInChant_ = 0;
        for (int i = 1; i <= r; ++i) {
            place_.record = i;
            place_.neume = 0;
            place_.note = 0;
            ReadVerseRecord(chant.VerseRecords.emplace_back(), i);
        }
        chant.Derived = false;
    }

    void ReadVerseRecord(VerseRecord& record, int index) {
        record.Index = static_cast<Integer>(index);
        record.Label = in_.Next("the label").text;
        record.NewVerse = in_.ReadBoolean("the new-verse mark");
        record.NewPhrase = in_.ReadBoolean("the new-phrase mark");
        const int count = ReadCount(in_, "the number of neumes", 0);
        record.Neumes.reserve(Reserve(count));
        for (int j = 1; j <= count; ++j) {
            place_.neume = j;
            place_.note = 0;
            ReadNeume(record.Neumes.emplace_back(), j);
        }
    }

    void ReadNeume(NeumeRecord& neume, int position) {
        neume.Position = static_cast<Integer>(position);
        neume.TypeIndex = lookups_.TypeIndex(in_.Next("the neume type name").text);
        if (neume.TypeIndex == 0) {
            Report(kBadNeumeName);
        }
        neume.MarkL = in_.ReadBoolean("the mark l");
        neume.MarkQ = in_.ReadBoolean("the mark q");
        neume.DetailsKind = in_.ReadInteger("the details kind");
        if (neume.DetailsKind < 1) {
            std::int32_t code = 0;
            if (lookups_.DetailCode(neume.TypeIndex, in_.Next("the details").text, code)) {
                neume.Details = code;
            } else {
                Report(kBadDetails);
            }
        } else {
            neume.Details = in_.ReadFree("the details");
        }
        neume.Extra = in_.ReadInteger("the extra number");
        neume.Annotation = in_.Next("the annotation").text;
        const Field countField = in_.Next("the number of notes");
        const int count = CountOf(in_, countField, "the number of notes", 0);
        notesInChant_ += count;
        if (notesInChant_ > kMaxNotesPerChant) {
            in_.Fail(countField,
                     "the chant has more than " + std::to_string(kMaxNotesPerChant) + " notes");
        }
        neume.Notes.reserve(Reserve(count));
        for (int k = 1; k <= count; ++k) {
            place_.note = k;
            ReadNote(neume.Notes.emplace_back(), k);
        }
        place_.note = 0;
    }

    void ReadNote(NoteRecord& note, int index) {
        note.Index = static_cast<Integer>(index);
        if (!Lookups::Relpos(in_.Next("the relative-position code").text, note.Relpos)) {
            Report(kBadRelpos);
        }
        const Field lengthField = in_.Next("the length code");
        std::string_view code = lengthField.text;
        const std::size_t blank = code.find(' ');
        if (blank != std::string_view::npos) {
            if (blank + 1 == code.size()) {
                in_.Fail(lengthField, "the length code " + QuoteField(code) +
                                          " ends with a blank and no letter after it");
            }
            note.Letter = FirstCodePoint(code.substr(blank + 1));
            code = code.substr(0, blank);
        }
        if (!Lookups::Length(code, note.Length)) {
            Report(kBadLong);
        }
    }

    FieldReader in_;
    Lookups lookups_;
    void Report(const char* message) const {
        if (deferred_ != nullptr) {
            deferred_->push_back({message, place_});
        } else {
            onLookupFailure_(message, place_.Named());
        }
    }

    const LookupMessageAt& onLookupFailure_;
    Place place_;
    int notesInChant_ = 0;
    std::vector<Deferred>* deferred_ = nullptr;  // messages kept while a share is read
};

// True when a chant head as the writer lays it out starts at `at`, the start of a
// line: a line of a quoted full name, a quoted short name and a count of verse records,
// and a line after it that starts with a quoted label and a Boolean mark.
bool ChantHeadAt(std::string_view text, std::size_t at) try {
    FieldReader in(text.substr(at), {});
    const Field full = in.Next("");
    const Field name = in.Next("");
    const Field count = in.Next("");
    std::int64_t r = 0;
    if (!full.quoted || !name.quoted || count.quoted || count.line != 1 || full.line != 1 ||
        !ParseWholeNumber(count.text, r) || r < 1 || in.AtEnd()) {
        return false;
    }
    const Field label = in.Next("");
    if (!label.quoted || label.line != 2 || label.fieldInLine != 1 || in.AtEnd()) {
        return false;
    }
    const std::string_view mark = in.Next("").text;
    return mark == "#TRUE#" || mark == "#FALSE#";
} catch (const InputError&) {
    return false;  // the text ends within the fields looked at
}

// The first line start at or after `from` and before `to` where a chant head stands;
// npos when there is none.
std::size_t ChantHeadAfter(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t line = text.find('\n', from);
    while (line != std::string_view::npos && line + 1 < to) {
        ++line;
        if (text[line] == '"' && ChantHeadAt(text, line)) {
            return line;
        }
        line = text.find('\n', line);
    }
    return std::string_view::npos;
}

// A lookup message kept for later, with its chant counted within the file.
struct KeptMessage {
    const char* message;
    std::string place;
};

unsigned ThreadsFor(const ChantFileThreads& sharing) {
    const unsigned machine = std::max(1U, std::thread::hardware_concurrency());
    return sharing.threads == 0 ? std::min(machine, 8U) : sharing.threads;
}

// Where the shares of a text begin: 0, then a chant head near every further
// bytesPerThread, for at most `threads` shares.
std::vector<std::size_t> ShareStarts(std::string_view text, unsigned threads,
                                     std::size_t bytesPerThread) {
    const std::size_t shares =
        std::min<std::size_t>(threads, text.size() / std::max<std::size_t>(bytesPerThread, 1));
    std::vector<std::size_t> starts{0};
    for (std::size_t k = 1; k < shares; ++k) {
        const std::size_t head =
            ChantHeadAfter(text, std::max(starts.back() + 1, k * text.size() / shares),
                           (k + 1) * text.size() / shares);
        if (head != std::string_view::npos) {
            starts.push_back(head);
        }
    }
    return starts;
}

// Reads the chants of a text from each of `starts` on a thread of its own, appending
// them to `chants` and their lookup messages to `messages` (chants counted from
// chants.size() on). When count is set, the text opens with the chant count, which
// the first share reads into it. False when a share failed or did not end exactly
// where the next begins (the last at the text's end); nothing is appended then.
bool ReadShares(std::string_view text, const std::vector<std::size_t>& starts,
                const std::string& fileName, const NeumeCatalogue& catalogue, int chantsLoaded,
                const LookupMessageAt& onLookupFailure, int* count,
                std::vector<ChantRecord>& chants, std::vector<KeptMessage>& messages) {
    struct Share {
        std::vector<ChantRecord> chants;
        std::vector<ChantFileParser::Deferred> messages;
        std::size_t end = std::string_view::npos;
    };
    const std::size_t shareCount = starts.size();
    std::vector<Share> shares(shareCount);
    {
        std::vector<std::jthread> pool;
        for (std::size_t i = 0; i < shareCount; ++i) {
            pool.emplace_back([&, i] {
                try {
                    ChantFileParser parser(text, fileName, catalogue, onLookupFailure);
                    if (i == 0 && count != nullptr) {
                        *count = parser.ReadChantCount(chantsLoaded);
                    }
                    const std::size_t to = i + 1 < shareCount ? starts[i + 1] : text.size();
                    shares[i].end =
                        parser.ReadShare(starts[i], to, shares[i].chants, shares[i].messages);
                } catch (...) {
                    shares[i].end = std::string_view::npos;  // read again in one go
                }
            });
        }
    }
    for (std::size_t i = 0; i < shareCount; ++i) {
        const bool landed = i + 1 < shareCount ? shares[i].end == starts[i + 1]
                                               : shares[i].end != std::string_view::npos;
        if (!landed) {
            return false;
        }
    }
    for (Share& share : shares) {
        const int first = static_cast<int>(chants.size());
        for (const ChantFileParser::Deferred& d : share.messages) {
            Place place = d.place;
            place.chant += first;
            messages.push_back({d.message, place.Named()});
        }
        std::move(share.chants.begin(), share.chants.end(), std::back_inserter(chants));
    }
    return true;
}

// Reads a large text in shares on several threads, each from a chant head that the
// share before it must end on. The result stands only when every share ends where the
// next begins and the chants add up to the count; otherwise (a misread place, a failure,
// a count the chants do not match) the text is read again on one thread, so that the
// chants, the messages and any failure are always those of reading it in one go.
std::vector<ChantRecord> ParseInShares(std::string_view text, const std::string& fileName,
                                       const NeumeCatalogue& catalogue, int chantsLoaded,
                                       const LookupMessageAt& onLookupFailure,
                                       const ChantFileThreads& sharing) {
    const std::vector<std::size_t> starts =
        ShareStarts(text, ThreadsFor(sharing), sharing.bytesPerThread);
    if (starts.size() >= 2) {
        int count = -1;
        std::vector<ChantRecord> chants;
        std::vector<KeptMessage> messages;
        if (ReadShares(text, starts, fileName, catalogue, chantsLoaded, onLookupFailure, &count,
                       chants, messages) &&
            count >= 0 && chants.size() == static_cast<std::size_t>(count)) {
            for (const KeptMessage& m : messages) {
                onLookupFailure(m.message, m.place);
            }
            if (sharing.sharesRead != nullptr) {
                *sharing.sharesRead = starts.size();
            }
            return chants;
        }
    }
    if (sharing.sharesRead != nullptr) {
        *sharing.sharesRead = 1;
    }
    return ChantFileParser(text, fileName, catalogue, onLookupFailure).Parse(chantsLoaded);
}

// Reads a chant file a window of about bytesPerWindow at a time, each window cut at
// its last chant head and read in shares, so that no more than a window of the text
// is held at once. Empty when the file is not valid UTF-8 or the windows do not read
// as one reading would (a failure, a misread place, a count the chants do not match):
// the caller then reads the file whole, which says what is wrong. The messages are
// told only once every window has been read.
std::optional<std::vector<ChantRecord>> ReadInWindows(FileInPieces& file, const std::string& path,
                                                      const NeumeCatalogue& catalogue,
                                                      int chantsLoaded,
                                                      const LookupMessageAt& onLookupFailure,
                                                      const ChantFileThreads& sharing) {
    const std::size_t window = std::max<std::size_t>(sharing.bytesPerWindow, 1);
    std::string text;
    std::string problem;
    std::vector<ChantRecord> chants;
    std::vector<KeptMessage> messages;
    int count = -1;
    std::size_t shares = 0;
    std::size_t windows = 0;
    std::size_t wanted = window;
    bool first = true;
    while (true) {
        if (!file.ReadMore(text, wanted - std::min(wanted, text.size()), problem)) {
            return std::nullopt;
        }
        std::size_t from = 0;
        if (first && std::string_view(text).substr(0, 3) == "\xEF\xBB\xBF") {
            from = 3;  // the byte-order mark
        }
        const std::string_view all = std::string_view(text).substr(from);
        std::size_t cut = all.size();
        if (!file.AtEnd()) {
            // The first chant head in the window's last quarter; a window without one
            // grows until it has one. The rest of the window opens the next.
            cut = ChantHeadAfter(all, all.size() - all.size() / 4, all.size());
            if (cut == std::string_view::npos) {
                wanted = text.size() + window;
                continue;
            }
        }
        const std::string_view part = all.substr(0, cut);
        if (!IsValidUtf8(part)) {
            return std::nullopt;
        }
        const std::vector<std::size_t> starts =
            ShareStarts(part, ThreadsFor(sharing), sharing.bytesPerThread);
        if (!ReadShares(part, starts, path, catalogue, chantsLoaded, onLookupFailure,
                        first ? &count : nullptr, chants, messages)) {
            return std::nullopt;
        }
        if (first && count > 0) {
            // Room for the count, as far as the file can hold that many chants.
            chants.reserve(std::min(static_cast<std::size_t>(count), file.Size() / 16 + 1));
        }
        shares += starts.size();
        ++windows;
        if (file.AtEnd()) {
            break;
        }
        text.erase(0, from + cut);
        wanted = window;
        first = false;
    }
    if (count < 0 || chants.size() != static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    for (const KeptMessage& m : messages) {
        onLookupFailure(m.message, m.place);
    }
    if (sharing.sharesRead != nullptr) {
        *sharing.sharesRead = shares;
    }
    if (sharing.windowsRead != nullptr) {
        *sharing.windowsRead = windows;
    }
    return chants;
}

}  // namespace

void LookupSummary::Add(const std::string& message, const std::string& place) {
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&message](const Entry& e) { return e.message == message; });
    if (entry == entries_.end()) {
        entry = entries_.insert(entries_.end(), Entry{message, 0, {}});
    }
    ++entry->count;
    if (entry->places.size() < kPlacesShown) {
        entry->places.push_back(place);
    }
}

std::vector<std::string> LookupSummary::Texts() const {
    std::vector<std::string> texts;
    for (const Entry& e : entries_) {
        std::string text = e.message;
        if (e.count > 1) {
            text += " (" + std::to_string(e.count) + " times)";
        }
        text += e.count == 1 ? "\rat " : "\rfirst at ";
        for (std::size_t i = 0; i < e.places.size(); ++i) {
            text += (i > 0 ? ";\r" : "") + e.places[i];
        }
        if (static_cast<std::size_t>(e.count) > e.places.size()) {
            text += ";\r...";
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<ChantRecord> ParseChantFile(std::string_view text, const std::string& fileName,
                                        const NeumeCatalogue& catalogue, int chantsLoaded,
                                        const LookupMessageAt& onLookupFailure,
                                        const ChantFileThreads& sharing) {
    return ParseInShares(text, fileName, catalogue, chantsLoaded, onLookupFailure, sharing);
}

std::vector<ChantRecord> ParseChantFile(std::string_view text, const std::string& fileName,
                                        const NeumeCatalogue& catalogue, int chantsLoaded,
                                        const LookupMessageAt& onLookupFailure) {
    return ParseChantFile(text, fileName, catalogue, chantsLoaded, onLookupFailure,
                          ChantFileThreads{});
}

std::vector<ChantRecord> ParseChantFile(std::string_view text, const std::string& fileName,
                                        const NeumeCatalogue& catalogue, int chantsLoaded,
                                        const LookupMessage& onLookupFailure) {
    return ParseChantFile(
        text, fileName, catalogue, chantsLoaded,
        LookupMessageAt([&onLookupFailure](const std::string& message, const std::string&) {
            onLookupFailure(message);
        }));
}

std::vector<ChantRecord> ReadChantFileAt(const std::string& path, const NeumeCatalogue& catalogue,
                                         int chantsLoaded, const LookupMessage& onLookupFailure) {
    return ReadChantFileAt(
        path, catalogue, chantsLoaded,
        LookupMessageAt([&onLookupFailure](const std::string& message, const std::string&) {
            onLookupFailure(message);
        }));
}

std::vector<ChantRecord> ReadChantFileAt(const std::string& path, const NeumeCatalogue& catalogue,
                                         int chantsLoaded, const LookupMessageAt& onLookupFailure) {
    return ReadChantFileAt(path, catalogue, chantsLoaded, onLookupFailure, ChantFileThreads{});
}

std::vector<ChantRecord> ReadChantFileAt(const std::string& path, const NeumeCatalogue& catalogue,
                                         int chantsLoaded, const LookupMessageAt& onLookupFailure,
                                         const ChantFileThreads& sharing) {
    const QuickHeapGrowth growth;
    std::string problem;
    {
        FileInPieces file;
        if (file.Open(path, problem) && file.Size() > sharing.bytesPerWindow) {
            if (auto chants =
                    ReadInWindows(file, path, catalogue, chantsLoaded, onLookupFailure, sharing)) {
                return std::move(*chants);
            }
        }
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes, problem)) {
        throw InputError(path, 0, InputError::Unit::Field, 0, problem);
    }
    // One read and no copy of valid UTF-8; the text goes as soon as the chants are read.
    const std::string text = DecodeFileTextInPlace(std::move(bytes));
    return ParseChantFile(text, path, catalogue, chantsLoaded, onLookupFailure, sharing);
}

std::string ChantFileFailureMessage(const InputError& error) {
    std::string where = error.line > 0 ? "Line " + std::to_string(error.line) + ", field " +
                                             std::to_string(error.position) + ": "
                                       : std::string();
    std::string problem = error.problem;
    if (where.empty() && !problem.empty()) {
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    }
    return "The chant file " + error.file + " could not be read.\r" + where + problem +
           ".\rNo chants were added from this file.";
}

void AskToRetainChants(Corpus& corpus, Ui& ui) {
    if (corpus.ChantCount() > 0 &&
        ui.AskChoice(kRetainQuestion, kRetainAdd, kRetainReplace) == Answer::No) {
        // The loaded chants go at once, even when no file is read after all.
        corpus.Chants.clear();
        corpus.Selected.clear();
        corpus.SelectedCount = 0;
        corpus.CurrentChant = 0;
    }
}

}  // namespace tesselo::corpus
