#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ui.h"
#include "corpus/field_reader.h"
#include "corpus/records.h"

namespace tesselo::corpus {

inline constexpr const char* kChantFileFilter = "Chant files (*.cht)|*.cht|Any files|*.*";
inline constexpr const char* kRetainQuestion = "Do you want to retain chants already loaded?";
// The buttons of the retain question: Yes keeps the loaded chants, No replaces them.
inline constexpr const char* kRetainAdd = "Add to the loaded chants";
inline constexpr const char* kRetainReplace = "Replace them";

// The messages of the four lookups; reading goes on with the default value.
inline constexpr const char* kBadNeumeName = "Bad neume name";
inline constexpr const char* kBadDetails = "Bad details";
inline constexpr const char* kBadRelpos = "Bad relpos";
inline constexpr const char* kBadLong = "Bad long";

// A chant file as written holds at most kMaxChantCount chants (its count is an
// Integer); the reader also takes larger counts, up to kMaxChantsInCorpus, the most
// chants the corpus holds. A chant holds at most this many notes (the per-verse note
// totals are Integer).
inline constexpr int kMaxChantCount = 32767;
inline constexpr int kMaxChantsInCorpus = 2147483647;
inline constexpr int kMaxNotesPerChant = 32767;

// Receives each lookup message as it arises.
using LookupMessage = std::function<void(const std::string& message)>;
// The same with the place where it arose: chant (within the file) and its name, verse
// record, neume, and note when a note's code failed, as "chant 2 \"Kyrie\", verse
// record 3, neume 4".
using LookupMessageAt = std::function<void(const std::string& message, const std::string& place)>;

// Gathers the lookup messages of one read, so that each is shown once however often
// it arose.
class LookupSummary {
public:
    // How many places each text names at most.
    static constexpr std::size_t kPlacesShown = 3;

    void Add(const std::string& message, const std::string& place);
    // One text per message, in the order they first arose: the message alone when it
    // arose once, else with the number of times; then the first places.
    std::vector<std::string> Texts() const;

private:
    struct Entry {
        std::string message;
        int count = 0;
        std::vector<std::string> places;
    };
    std::vector<Entry> entries_;
};

// Reads the chants of a chant file from its decoded text, resolving neume names,
// details, relative-position and length codes against the catalogue. The new chants
// have Derived false. chantsLoaded is the number of chants already in the corpus
// (the total may not pass kMaxChantsInCorpus). Throws InputError naming the line and
// field where reading stopped; nothing is returned then.
std::vector<ChantRecord> ParseChantFile(std::string_view text, const std::string& fileName,
                                        const NeumeCatalogue& catalogue, int chantsLoaded,
                                        const LookupMessage& onLookupFailure);
std::vector<ChantRecord> ParseChantFile(std::string_view text, const std::string& fileName,
                                        const NeumeCatalogue& catalogue, int chantsLoaded,
                                        const LookupMessageAt& onLookupFailure);

// How a large chant file is read on several threads: at most `threads` of them (0: as
// many as the machine has cores, at most 8), one for every bytesPerThread of text at
// the least. The chants, the messages in their order and any failure are those of the
// reading on one thread.
struct ChantFileThreads {
    unsigned threads = 0;
    std::size_t bytesPerThread = std::size_t{4} << 20;
    // When set, receives the number of shares the chants were read in (1: in one go).
    std::size_t* sharesRead = nullptr;
    // A file larger than this is read from disk a window at a time, each cut at a chant
    // head and read in shares, so that only a window of its text is held at once.
    std::size_t bytesPerWindow = std::size_t{32} << 20;
    // When set, receives the number of windows a file was read in (left alone when the
    // file was read whole).
    std::size_t* windowsRead = nullptr;
};
std::vector<ChantRecord> ParseChantFile(std::string_view text, const std::string& fileName,
                                        const NeumeCatalogue& catalogue, int chantsLoaded,
                                        const LookupMessageAt& onLookupFailure,
                                        const ChantFileThreads& sharing);

// Reads a chant file from disk (UTF-8, else Windows-1252); throws InputError, with
// line 0 when the file cannot be read.
std::vector<ChantRecord> ReadChantFileAt(const std::string& path, const NeumeCatalogue& catalogue,
                                         int chantsLoaded, const LookupMessage& onLookupFailure);
std::vector<ChantRecord> ReadChantFileAt(const std::string& path, const NeumeCatalogue& catalogue,
                                         int chantsLoaded, const LookupMessageAt& onLookupFailure);
std::vector<ChantRecord> ReadChantFileAt(const std::string& path, const NeumeCatalogue& catalogue,
                                         int chantsLoaded, const LookupMessageAt& onLookupFailure,
                                         const ChantFileThreads& sharing);

// The one message of a failed read: the file, what was wrong and where.
std::string ChantFileFailureMessage(const InputError& error);

// The retain question of the opening commands: when chants are loaded, asks whether
// to retain them; No empties the corpus (and its selection) at once, Yes and Cancel
// keep them.
void AskToRetainChants(Corpus& corpus, Ui& ui);

}  // namespace tesselo::corpus
