#include "common/progress.h"

#include <cctype>

namespace tesselo {
namespace {

std::string Grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

}  // namespace

std::string DescribeProgress(std::string_view phase, std::size_t done, std::size_t total) {
    std::string text(phase);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    if (total > 1) {
        text += ": " + Grouped(done) + " of " + Grouped(total);
    }
    return text;
}

}  // namespace tesselo
