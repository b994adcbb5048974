#include "corpus/compact_text.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tesselo::corpus {

void CompactText::Assign(std::string_view text) {
    if (text.empty()) {
        data_.reset();
        return;
    }
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a text of more than 4 GB");
    }
    const auto size = static_cast<std::uint32_t>(text.size());
    auto block = std::make_unique_for_overwrite<char[]>(sizeof size + text.size());
    std::memcpy(block.get(), &size, sizeof size);
    std::memcpy(block.get() + sizeof size, text.data(), text.size());
    data_ = std::move(block);
}

std::size_t CompactText::Size() const {
    if (data_ == nullptr) {
        return 0;
    }
    std::uint32_t size = 0;
    std::memcpy(&size, data_.get(), sizeof size);
    return size;
}

}  // namespace tesselo::corpus
