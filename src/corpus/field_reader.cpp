#include "corpus/field_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/excerpt.h"
#include "common/trim.h"

namespace tesselo::corpus {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string QuoteField(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

bool ParseWholeNumber(std::string_view text, std::int64_t& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseRealNumber(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    return std::isfinite(value);
}

FieldReader::FieldReader(std::string_view text, std::string fileName, Separators separators)
    : text_(text),
      fileName_(std::move(fileName)),
      blanksSeparate_(separators == Separators::AlsoBlanks) {}

void FieldReader::MoveTo(std::size_t position) {
    pos_ = std::min(position, text_.size());
    fieldInLine_ = 0;
    started_ = false;
    emptyFieldAhead_ = false;
}

void FieldReader::SkipSeparators() {
    // Blanks and line ends between fields; a line end starts a new line count.
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (IsBlank(c)) {
            ++pos_;
        } else if (IsLineEnd(c)) {
            if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
                ++pos_;
            }
            ++pos_;
            ++line_;
            fieldInLine_ = 0;
        } else {
            break;
        }
    }
}

bool FieldReader::AtEnd() {
    if (!started_) {
        SkipSeparators();
    }
    if (emptyFieldAhead_) {
        return false;
    }
    std::size_t p = pos_;
    while (p < text_.size() && (IsBlank(text_[p]) || IsLineEnd(text_[p]))) {
        ++p;
    }
    return p >= text_.size();
}

Field FieldReader::Next(std::string_view what) {
    if (!started_) {
        SkipSeparators();
        started_ = true;
    }
    Field f;
    f.line = line_;
    f.fieldInLine = ++fieldInLine_;
    if (emptyFieldAhead_) {
        // The empty field between a comma and the line end.
        emptyFieldAhead_ = false;
        f.text = std::string_view();
        SkipSeparators();
        return f;
    }
    // Leading blanks of the field.
    while (pos_ < text_.size() && IsBlank(text_[pos_])) {
        ++pos_;
    }
    if (pos_ >= text_.size()) {
        Fail(f, "the file ends early: " + std::string(what) + " is missing");
    }
    if (text_[pos_] == '"' && !blanksSeparate_) {
        f.quoted = true;
        const std::size_t begin = ++pos_;
        bool escaped = false;
        while (true) {
            if (pos_ >= text_.size()) {
                Fail(f, "the file ends inside a quoted text (" + std::string(what) + ")");
            }
            if (text_[pos_] == '"') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    escaped = true;
                    pos_ += 2;
                    continue;
                }
                break;
            }
            if (text_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
        f.text = text_.substr(begin, pos_ - begin);
        ++pos_;  // closing quote
        if (escaped) {
            unescaped_.clear();
            for (std::size_t i = 0; i < f.text.size(); ++i) {
                unescaped_ += f.text[i];
                if (f.text[i] == '"') {
                    ++i;
                }
            }
            f.text = unescaped_;
        }
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) {
            Fail(f, "unexpected text after the closing quote of " + std::string(what));
        }
    } else {
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_]) &&
               !(blanksSeparate_ && IsBlank(text_[pos_]))) {
            ++pos_;
        }
        f.text = TrimEnd(text_.substr(begin, pos_ - begin));
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
    }
    // The separator after the field: a comma, a line end, or both; empty lines too.
    if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        std::size_t p = pos_;
        while (p < text_.size() && IsBlank(text_[p])) {
            ++p;
        }
        if (p < text_.size() && IsLineEnd(text_[p])) {
            // A comma then a line end: in parameter files one separator (every matrix
            // line ends in a comma); elsewhere an empty field stands before the line end.
            pos_ = p;
            if (blanksSeparate_) {
                SkipSeparators();
            } else {
                emptyFieldAhead_ = true;
            }
        } else if (p >= text_.size()) {
            pos_ = p;
        }
    } else {
        SkipSeparators();
    }
    return f;
}

void FieldReader::Fail(const Field& at, const std::string& problem) const {
    throw InputError(fileName_, at.line, InputError::Unit::Field, at.fieldInLine, problem);
}

std::string FieldReader::ReadText(std::string_view what) { return std::string(Next(what).text); }

std::string FieldReader::ReadName(std::string_view what) {
    const Field f = Next(what);
    if (const std::size_t length = CharacterCount(f.text); length > kMaxNameCharacters) {
        Fail(f, std::string(what) + " is " + std::to_string(length) +
                    " characters long, more than the " + std::to_string(kMaxNameCharacters) +
                    " a name may have: " + QuoteField(f.text));
    }
    return std::string(f.text);
}

Integer FieldReader::ReadInteger(std::string_view what) {
    const Field f = Next(what);
    std::int64_t v = 0;
    if (!ParseWholeNumber(f.text, v)) {
        double real = 0;
        if (ParseRealNumber(f.text, real)) {
            Fail(f, std::string(what) + " must be a whole number, found " + QuoteField(f.text));
        }
        Fail(f, std::string(what) + " must be a number, found " + QuoteField(f.text));
    }
    if (v < -32768 || v > 32767) {
        Fail(f, std::string(what) + " is out of range (-32768 to 32767): " + QuoteField(f.text));
    }
    return static_cast<Integer>(v);
}

double FieldReader::ReadNumber(std::string_view what) {
    const Field f = Next(what);
    if (f.text.empty()) {
        Fail(f, std::string(what) + " must be a number, found an empty field");
    }
    double v = 0;
    if (!ParseRealNumber(f.text, v)) {
        Fail(f, std::string(what) + " must be a number, found " + QuoteField(f.text));
    }
    return v;
}

bool FieldReader::ReadBoolean(std::string_view what) {
    const Field f = Next(what);
    std::string_view t = f.text;
    if (t.size() >= 2 && t.front() == '#' && t.back() == '#') {
        t = t.substr(1, t.size() - 2);
    }
    if (t == "TRUE" || t == "True") {
        return true;
    }
    if (t == "FALSE" || t == "False") {
        return false;
    }
    Fail(f, std::string(what) + " must be #TRUE# or #FALSE#, found " + QuoteField(f.text));
}

DetailValue FieldReader::ReadFree(std::string_view what) {
    const Field f = Next(what);
    if (f.text.empty()) {
        return std::monostate{};
    }
    if (!f.quoted) {
        std::int64_t whole = 0;
        if (ParseWholeNumber(f.text, whole) && whole >= INT32_MIN && whole <= INT32_MAX) {
            return static_cast<std::int32_t>(whole);
        }
        double real = 0;
        if (ParseRealNumber(f.text, real)) {
            return real;
        }
    }
    return CompactText(f.text);
}

}  // namespace tesselo::corpus
