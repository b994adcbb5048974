#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tesselo::corpus {

// A text that takes one pointer in its record and nothing more when empty: for fields
// that most records of a large corpus leave empty (a neume's annotation), where a
// std::string would take four times the room in every record.
class CompactText {
public:
    CompactText() = default;
    CompactText(std::string_view text) { Assign(text); }
    CompactText(const std::string& text) { Assign(text); }
    CompactText(const char* text) { Assign(text); }
    CompactText(const CompactText& other) { Assign(other.View()); }
    CompactText(CompactText&&) noexcept = default;
    CompactText& operator=(const CompactText& other) {
        if (this != &other) {
            Assign(other.View());
        }
        return *this;
    }
    CompactText& operator=(CompactText&&) noexcept = default;
    ~CompactText() = default;

    std::string_view View() const {
        return data_ == nullptr ? std::string_view()
                                : std::string_view(data_.get() + sizeof(std::uint32_t), Size());
    }
    operator std::string_view() const { return View(); }
    operator std::string() const { return std::string(View()); }
    std::string str() const { return std::string(View()); }
    bool empty() const { return data_ == nullptr; }
    std::size_t size() const { return Size(); }

    friend bool operator==(const CompactText& a, std::string_view b) { return a.View() == b; }
    friend std::ostream& operator<<(std::ostream& out, const CompactText& t) {
        return out << t.View();
    }

private:
    // The size and the characters in one block.
    void Assign(std::string_view text);
    std::size_t Size() const;
    std::unique_ptr<char[]> data_;
};

}  // namespace tesselo::corpus
