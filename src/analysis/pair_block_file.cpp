#include "analysis/pair_block_file.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <bit>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace tesselo::analysis {
namespace {

constexpr std::string_view kTag = "TESSELO-PAIRS\n";
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kDigestBytes = 32;

std::string Digest(std::string_view bytes) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    return digest.toStdString();
}

class Writer {
public:
    void U32(std::uint32_t v) { Little(v, 4); }
    void U64(std::uint64_t v) { Little(v, 8); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    // Seven bits a byte, low first, the high bit set on every byte but the last.
    void Varint(std::uint64_t v) {
        for (; v >= 0x80; v >>= 7) {
            out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        }
        out.push_back(static_cast<char>(v));
    }
    void Text(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out += s;
    }
    void Texts(const std::vector<std::string>& texts) {
        U32(static_cast<std::uint32_t>(texts.size()));
        for (const auto& t : texts) {
            Text(t);
        }
    }
    std::string out;

private:
    void Little(std::uint64_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            out.push_back(static_cast<char>((v >> (8 * b)) & 0xff));
        }
    }
};

struct Damaged : std::runtime_error {
    Damaged() : std::runtime_error("the part file is damaged or cut short") {}
};

// Reads what Writer wrote; every count is checked against the bytes left before
// anything is allocated for it.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    std::uint64_t U64() { return Little(8); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    double F64() { return std::bit_cast<double>(U64()); }
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint64_t byte = Little(1);
            v |= (byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) {
                return v;
            }
        }
        throw Damaged();
    }
    std::string Text() {
        const std::size_t n = Count(1);
        std::string s(bytes_.substr(at_, n));
        at_ += n;
        return s;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts(Count(4));
        for (auto& t : texts) {
            t = Text();
        }
        return texts;
    }
    // A count of items of at least `itemBytes` each, which must fit in what is left.
    std::size_t Count(std::size_t itemBytes) {
        const std::uint32_t n = U32();
        if (n > Left() / itemBytes) {
            throw Damaged();
        }
        return n;
    }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::uint64_t Little(int bytes) {
        if (Left() < static_cast<std::size_t>(bytes)) {
            throw Damaged();
        }
        std::uint64_t v = 0;
        for (int b = 0; b < bytes; ++b) {
            v |= static_cast<std::uint64_t>(
                     static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(b)]))
                 << (8 * b);
        }
        at_ += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::string UnitsDigest(const std::vector<Unit>& units) {
    Writer w;
    for (const Unit& u : units) {
        w.I32(u.chantIndex);
        w.I32(u.start);
        w.I32(u.length);
    }
    return QByteArray::fromStdString(Digest(w.out)).toHex().toStdString();
}

std::string EncodePart(const PartFile& part) {
    Writer w;
    w.out = kTag;
    w.U32(kFormat);
    w.Text(part.header.programVersion);
    w.Texts(part.header.arguments);
    w.Texts(part.header.inputHashes);
    w.U32(static_cast<std::uint32_t>(part.header.stage));
    w.Text(part.header.units);
    w.U32(static_cast<std::uint32_t>(part.header.shard));
    w.U32(static_cast<std::uint32_t>(part.header.shards));
    const PairBlock& b = part.block;
    w.U32(static_cast<std::uint32_t>(b.U));
    w.U64(b.first);
    w.U64(b.scores.size());
    w.U32(part.withMatches ? 1 : 0);
    // Only the scores that are not zero, each after the count of pairs since the last
    // one written, so that pairs with nothing in common take no room.
    std::uint64_t written = 0;
    for (double s : b.scores) {
        written += std::bit_cast<std::uint64_t>(s) != 0 ? 1 : 0;
    }
    w.U64(written);
    std::uint64_t last = 0;
    for (std::size_t p = 0; p < b.scores.size(); ++p) {
        if (std::bit_cast<std::uint64_t>(b.scores[p]) != 0) {
            w.Varint(p + 1 - last);
            w.F64(b.scores[p]);
            last = p + 1;
        }
    }
    if (part.withMatches) {
        for (std::size_t p = 0; p < b.scores.size(); ++p) {
            w.U32(static_cast<std::uint32_t>(b.matches[p].size()));
            for (std::size_t m = 0; m < b.matches[p].size(); ++m) {
                w.F64(b.matchScores[p][m]);
                w.U32(static_cast<std::uint32_t>(b.matches[p][m].size()));
                for (const alignment::AlignedPair& pair : b.matches[p][m]) {
                    w.I32(pair.a);
                    w.I32(pair.b);
                }
            }
        }
    }
    w.out += Digest(w.out);
    return std::move(w.out);
}

PartFile DecodePart(std::string_view bytes) {
    if (bytes.substr(0, kTag.size()) != kTag) {
        throw std::runtime_error("not a part file of tesselo-cli analyze --shard");
    }
    if (bytes.size() < kTag.size() + kDigestBytes ||
        Digest(bytes.substr(0, bytes.size() - kDigestBytes)) !=
            bytes.substr(bytes.size() - kDigestBytes)) {
        throw Damaged();
    }
    Reader r(bytes.substr(kTag.size(), bytes.size() - kTag.size() - kDigestBytes));
    if (r.U32() != kFormat) {
        throw std::runtime_error("the part file is of another format");
    }
    PartFile part;
    PartHeader& h = part.header;
    h.programVersion = r.Text();
    h.arguments = r.Texts();
    h.inputHashes = r.Texts();
    const std::uint32_t stage = r.U32();
    h.units = r.Text();
    const std::uint32_t shard = r.U32();
    const std::uint32_t shards = r.U32();
    const std::uint32_t units = r.U32();
    const std::uint64_t first = r.U64();
    const std::uint64_t count = r.U64();
    const std::uint32_t withMatches = r.U32();
    constexpr auto kMaxInt = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (shards == 0 || shard == 0 || shard > shards || shards > kMaxInt || units > kMaxInt ||
        withMatches > 1 || stage < 1 || stage > 2) {
        throw Damaged();
    }
    h.stage = static_cast<int>(stage);
    h.shard = static_cast<int>(shard);
    h.shards = static_cast<int>(shards);
    part.withMatches = withMatches == 1;
    // The block must be the one the shard number names.
    const PairRange range = ShardRange(static_cast<int>(units), h.shard, h.shards);
    if (first != range.first || count != range.last - range.first) {
        throw Damaged();
    }
    const std::uint64_t written = r.U64();
    // Each written score takes at least nine bytes, each pair's match count four.
    if (written > count || written > r.Left() / 9 || (withMatches == 1 && count > r.Left() / 4)) {
        throw Damaged();
    }
    PairBlock& b = part.block;
    b.U = static_cast<int>(units);
    b.first = range.first;
    b.scores.assign(count, 0.0);
    std::uint64_t next = 0;  // the first pair a score may still be written for
    for (std::uint64_t w = 0; w < written; ++w) {
        const std::uint64_t gap = r.Varint();
        if (gap == 0 || gap > count - next) {
            throw Damaged();
        }
        next += gap;
        b.scores[next - 1] = r.F64();
    }
    if (part.withMatches) {
        b.matches.resize(count);
        b.matchScores.resize(count);
        for (std::size_t p = 0; p < count; ++p) {
            const std::size_t matches = r.Count(12);
            if (matches > static_cast<std::size_t>(kMaxMatchesPerPair)) {
                throw Damaged();
            }
            b.matches[p].resize(matches);
            b.matchScores[p].resize(matches);
            for (std::size_t m = 0; m < matches; ++m) {
                b.matchScores[p][m] = r.F64();
                b.matches[p][m].resize(r.Count(8));
                for (alignment::AlignedPair& pair : b.matches[p][m]) {
                    pair.a = r.I32();
                    pair.b = r.I32();
                }
            }
        }
    }
    if (r.Left() != 0) {
        throw Damaged();
    }
    return part;
}

}  // namespace tesselo::analysis
