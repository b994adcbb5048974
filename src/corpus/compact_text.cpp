#include "corpus/compact_text.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tesselo::corpus {
namespace {

// A block: the length, then the characters.
using Length = std::uint32_t;

}  // namespace

std::string_view CompactText::View() const {
    if (Inline()) {
        return {reinterpret_cast<const char*>(&word_) + 1, (word_ & 0xFF) >> 1};
    }
    const auto* block = reinterpret_cast<const char*>(word_);
    Length length = 0;
    std::memcpy(&length, block, sizeof length);
    return {block + sizeof length, length};
}

void CompactText::Assign(std::string_view text) {
    if (text.size() <= kInline) {
        std::uintptr_t word = 1 | (text.size() << 1);
        std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
        word_ = word;
        return;
    }
    if (text.size() > std::numeric_limits<Length>::max()) {
        throw std::length_error("a text of more than 4 GB");
    }
    const auto length = static_cast<Length>(text.size());
    char* block = new char[sizeof length + text.size()];
    std::memcpy(block, &length, sizeof length);
    std::memcpy(block + sizeof length, text.data(), text.size());
    word_ = reinterpret_cast<std::uintptr_t>(block);
}

void CompactText::Release() {
    if (!Inline()) {
        delete[] reinterpret_cast<char*>(word_);
    }
    word_ = kEmpty;
}

}  // namespace tesselo::corpus
