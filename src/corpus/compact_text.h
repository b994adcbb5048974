#pragma once

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tesselo::corpus {

// A text in one word of its record: up to seven bytes in the word itself, a longer
// text in a block of its own that the word points to. For the texts that a large
// corpus holds in every verse record and neume (labels of a syllable, annotations and
// details, nearly all short or empty), where a std::string takes four words each.
class CompactText {
public:
    static constexpr std::size_t kInline = sizeof(std::uintptr_t) - 1;

    CompactText() = default;
    CompactText(std::string_view text) { Assign(text); }
    CompactText(const std::string& text) { Assign(text); }
    CompactText(const char* text) { Assign(text); }
    CompactText(const CompactText& other) { Assign(other.View()); }
    CompactText(CompactText&& other) noexcept : word_(other.word_) { other.word_ = kEmpty; }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) {
            Release();
            Assign(other.View());
        }
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            Release();
            word_ = other.word_;
            other.word_ = kEmpty;
        }
        return *this;
    }
    ~CompactText() { Release(); }

    std::string_view View() const;
    operator std::string_view() const { return View(); }
    operator std::string() const { return std::string(View()); }
    std::string str() const { return std::string(View()); }
    bool empty() const { return word_ == kEmpty; }
    std::size_t size() const { return View().size(); }

    friend bool operator==(const CompactText& a, std::string_view b) { return a.View() == b; }
    friend std::string operator+(const CompactText& a, std::string_view b) {
        return std::string(a.View()).append(b);
    }
    friend std::string operator+(std::string_view a, const CompactText& b) {
        return std::string(a).append(b.View());
    }
    friend std::ostream& operator<<(std::ostream& out, const CompactText& t) {
        return out << t.View();
    }

private:
    // The word of a text in itself has its lowest bit set, the length in the next
    // bits of the lowest byte and the characters in the bytes above (in memory after
    // it, on the little-endian machines this is built for); a block's address is even.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::uintptr_t kEmpty = 1;
    bool Inline() const { return (word_ & 1) != 0; }
    void Assign(std::string_view text);
    void Release();
    std::uintptr_t word_ = kEmpty;
};

}  // namespace tesselo::corpus
