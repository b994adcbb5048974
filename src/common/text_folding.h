#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tesselo {

// A text folded for matching: lower case, without accents.
QString FoldedForMatching(const QString& text);
// The same for UTF-8 text, keeping only letters and digits: what two spellings of a
// word share when case, accents and punctuation are set aside.
std::string FoldedWord(std::string_view utf8);

}  // namespace tesselo
