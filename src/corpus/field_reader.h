#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/input_error.h"
#include "corpus/records.h"

namespace tesselo::corpus {

// One raw field: its text (quotes removed; unquoted text trimmed) and where it stands.
struct Field {
    std::string_view text;
    bool quoted = false;
    int line = 0;
    int fieldInLine = 0;
};

// Reads the comma-separated field convention shared by the catalogue, chant files
// and parameter files: fields separated by commas or line ends (CR, LF, CR LF);
// empty lines count as one separator, and a comma followed by a line end leaves an
// empty field before the line end (parameter files excepted, below); a field
// in double quotes keeps its commas and blanks ("" inside stands for one quote);
// an unquoted field loses the blanks and tabs at both ends. Parameter files, which
// hold only numbers, also end a field at a blank or tab (blanks with a comma after
// them make one separator, and so does a comma followed by a line end) and give
// double quotes no meaning.
class FieldReader {
public:
    enum class Separators {
        CommasAndLineEnds,  // the catalogue and chant files
        AlsoBlanks,         // parameter files
    };

    // The text must be decoded already (UTF-8) and outlive the reader.
    FieldReader(std::string_view text, std::string fileName,
                Separators separators = Separators::CommasAndLineEnds);

    bool AtEnd();
    // The next raw field; throws "the file ends early" at the end. Every failure is an
    // InputError counting fields.
    Field Next(std::string_view what);

    std::string ReadText(std::string_view what);
    // A text that names something (a chant, a neume type, a detail, a font): refused
    // when longer than kMaxNameCharacters.
    std::string ReadName(std::string_view what);
    // A whole number in the 16-bit Integer range.
    Integer ReadInteger(std::string_view what);
    // A finite real number; an empty field is named as such.
    double ReadNumber(std::string_view what);
    // #TRUE#, #FALSE#, and TRUE, FALSE, True, False with or without the # signs.
    bool ReadBoolean(std::string_view what);
    // A free field: a number when it reads as one (a whole number when it is one),
    // else text, empty when the field is empty.
    DetailValue ReadFree(std::string_view what);

    [[noreturn]] void Fail(const Field& at, const std::string& problem) const;
    const std::string& FileName() const { return fileName_; }
    // The length of the text in bytes.
    std::size_t Size() const { return text_.size(); }
    // Where the next field is read from, in bytes from the text's start.
    std::size_t Position() const { return pos_; }
    // True when an empty field stands before the line end ahead (a comma ended the line).
    bool EmptyFieldAhead() const { return emptyFieldAhead_; }
    // Goes on reading from a place where a line or a field starts, counting fields of
    // the line from there (lines go on being counted from where the reader stood).
    void MoveTo(std::size_t position);

private:
    void SkipSeparators();
    std::string_view text_;
    std::string fileName_;
    bool blanksSeparate_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int fieldInLine_ = 0;
    bool started_ = false;
    bool emptyFieldAhead_ = false;  // a comma stood right before the line end
    std::string unescaped_;         // backing store for a quoted field with "" inside
};

// The longest name the readers accept, in characters.
inline constexpr std::size_t kMaxNameCharacters = 1000;

// A field's text in double quotes for a message, cut after its first 40 characters.
std::string QuoteField(std::string_view text);

// Parses a whole decimal number (optional sign) into a 64-bit value; false when the
// text is not one.
bool ParseWholeNumber(std::string_view text, std::int64_t& value);
// Parses a decimal real number (optional sign, fraction and exponent); false when
// the text is not one in full.
bool ParseRealNumber(std::string_view text, double& value);

}  // namespace tesselo::corpus
