#include "corpus/gabc_score.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>

#include "common/trim.h"

namespace tesselo::corpus::gabc {

InputError ErrorAt(const std::string& file, int line, int column, std::string problem) {
    return InputError(file, line, InputError::Unit::Column, column, std::move(problem));
}

std::string Score::Header(std::string_view name) const {
    for (const auto& [key, value] : header) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A place in the text, counted in lines and characters (UTF-8 continuation bytes
// do not advance the column).
struct Place {
    int line = 1;
    int column = 1;
};

class Cursor {
public:
    Cursor(std::string_view text, Place start) : text_(text), place_(start) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    void Advance() {
        const char c = text_[pos_++];
        if (c == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++place_.column;
        }
    }
    Place Where() const { return place_; }
    std::size_t Pos() const { return pos_; }
    bool AtLineStart() const { return pos_ == 0 || text_[pos_ - 1] == '\n'; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    Place place_;
};

// ---- header -------------------------------------------------------------------

struct SplitFile {
    std::vector<std::pair<std::string, std::string>> header;
    std::string_view body;
    int bodyLine = 1;  // the line the body starts on
};

SplitFile SplitHeader(std::string_view text, const std::string& fileName) {
    SplitFile out;
    std::size_t pos = 0;
    int line = 1;
    std::string* open = nullptr;  // a value written over several lines, ended by ";;"
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view raw = text.substr(pos, end - pos);
        const std::string_view content = Trim(raw, kWhiteSpace);
        pos = next;
        ++line;
        if (content == "%%") {
            out.body = text.substr(pos);
            out.bodyLine = line;
            return out;
        }
        if (open != nullptr) {
            std::string_view part = content;
            const bool ends = part.size() >= 2 && part.substr(part.size() - 2) == ";;";
            if (ends) {
                part.remove_suffix(2);
            }
            if (!open->empty() && !part.empty()) {
                *open += ' ';
            }
            *open += std::string(Trim(part, kWhiteSpace));
            if (ends) {
                open = nullptr;
            }
            continue;
        }
        if (content.empty() || content.front() == '%') {
            continue;
        }
        const std::size_t colon = content.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string key(Trim(content.substr(0, colon), kWhiteSpace));
        std::string_view value = Trim(content.substr(colon + 1), kWhiteSpace);
        bool complete = true;
        if (value.size() >= 2 && value.substr(value.size() - 2) == ";;") {
            value.remove_suffix(2);
        } else if (!value.empty() && value.back() == ';') {
            value.remove_suffix(1);
        } else {
            complete = false;
        }
        out.header.emplace_back(std::move(key), std::string(Trim(value, kWhiteSpace)));
        if (!complete) {
            open = &out.header.back().second;
        }
    }
    throw ErrorAt(fileName, line > 1 ? line - 1 : 1, 1, "the header does not end with a line %%");
}

// A GregoBase body stored as a JSON list such as [["tex", ...], ["gabc", "(c4) A(f)..."]]:
// the GABC parts, joined by line ends. nullopt when the body is not such a list.
std::optional<std::string> UnpackJsonBody(std::string_view body, const std::string& fileName,
                                          int bodyLine) {
    const std::string_view trimmed = Trim(body, kWhiteSpace);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(trimmed.data(), static_cast<qsizetype>(trimmed.size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        if (trimmed.substr(0, 2) == "[[") {
            throw ErrorAt(fileName, bodyLine, 1,
                          "the body looks like a JSON list but cannot be read (" +
                              error.errorString().toStdString() + ")");
        }
        return std::nullopt;
    }
    std::string gabcText;
    bool found = false;
    for (const QJsonValue part : doc.array()) {
        const QJsonArray pair = part.toArray();
        if (pair.size() >= 2 && pair.at(0).toString() == QStringLiteral("gabc") &&
            pair.at(1).isString()) {
            if (found) {
                gabcText += '\n';
            }
            gabcText += pair.at(1).toString().toStdString();
            found = true;
        }
    }
    if (!found) {
        throw ErrorAt(fileName, bodyLine, 1, "the JSON body holds no \"gabc\" part");
    }
    return gabcText;
}

// ---- syllable text ------------------------------------------------------------

std::string SpecialCharacter(std::string_view content) {
    static const std::array<std::pair<std::string_view, std::string_view>, 14> kSpecial = {{
        {"ae", "\u00E6"},
        {"AE", "\u00C6"},
        {"oe", "\u0153"},
        {"OE", "\u0152"},
        {"'ae", "\u01FD"},
        {"'\u00E6", "\u01FD"},
        {"'AE", "\u01FC"},
        {"'oe", "\u0153\u0301"},
        {"'\u0153", "\u0153\u0301"},
        {"'OE", "\u0152\u0301"},
        {"+", "\u2020"},
        {"V/", "V/"},
        {"R/", "R/"},
        {"A/", "A/"},
    }};
    for (const auto& [code, text] : kSpecial) {
        if (content == code) {
            return std::string(text);
        }
    }
    return std::string(content);
}

bool IsTagName(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') {
        tag.remove_prefix(1);
    }
    if (tag.empty()) {
        return false;
    }
    for (const char c : tag) {
        if (!(c >= 'a' && c <= 'z')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string CleanSyllableText(std::string_view text, bool* verseSign) {
    // Tag names are short, so a tag's ">" is looked for only a few characters on; the
    // next "]" is remembered. Both keep the reading to one pass over long texts.
    constexpr std::size_t kLongestTag = 12;
    constexpr std::size_t kNotLooked = std::string_view::npos - 1;
    std::size_t nextBracketClose = kNotLooked;
    std::string out;
    bool sign = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<') {
            const std::size_t close = text.substr(0, i + 2 + kLongestTag).find('>', i + 1);
            if (close != std::string_view::npos && IsTagName(text.substr(i + 1, close - i - 1))) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                i = close + 1;
                if (name == "v" || name == "alt" || name == "sp") {
                    const std::string endTag = "</" + std::string(name) + ">";
                    const std::size_t end = text.find(endTag, i);
                    const std::string_view content = text.substr(
                        i, end == std::string_view::npos ? std::string_view::npos : end - i);
                    i = end == std::string_view::npos ? text.size() : end + endTag.size();
                    if (name == "sp") {
                        sign = sign || Trim(content, kWhiteSpace) == "V/";
                        out += SpecialCharacter(Trim(content, kWhiteSpace));
                    }
                }
                continue;
            }
        } else if (c == '{' || c == '}') {
            ++i;
            continue;
        } else if (c == '[') {
            if (nextBracketClose == kNotLooked ||
                (nextBracketClose != std::string_view::npos && nextBracketClose < i)) {
                nextBracketClose = text.find(']', i + 1);
            }
            if (nextBracketClose != std::string_view::npos) {
                i = nextBracketClose + 1;
                continue;
            }
        }
        out += (IsSpace(c) || c == '~') ? ' ' : c;
        ++i;
    }
    if (out.find("\u2123") != std::string::npos) {
        sign = true;
    }
    // Collapse blanks and trim.
    std::string label;
    for (const char c : out) {
        if (c == ' ' && (label.empty() || label.back() == ' ')) {
            continue;
        }
        label += c;
    }
    label.resize(TrimEnd(label, " ").size());
    if (verseSign != nullptr) {
        *verseSign = sign;
    }
    return label;
}

namespace {

// ---- notes --------------------------------------------------------------------

// Staff position index of a pitch letter: a..n are 0..13, p is 14; -1 for others.
int PositionIndex(char lower) {
    if (lower >= 'a' && lower <= 'n') {
        return lower - 'a';
    }
    return lower == 'p' ? 14 : -1;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr int kPositions = 15;

// The clef and the accidentals in force; gives each staff position its pitch.
class PitchState {
public:
    void SetClef(const Clef& clef) {
        clef_ = clef;
        ResetAccidentals();
    }
    void ResetAccidentals() { explicit_.fill(kUnset); }
    void SetAccidental(int index, int alteration) {
        explicit_[static_cast<std::size_t>(index)] = alteration;
    }

    void Pitch(int index, Note& note) const {
        // The clef's line is at staff position 1 + 2 * line (d, f, h, j, l). A C clef
        // marks the C of step 35, an F clef the F a fifth below it (step 31), so that a
        // change between the two keeps the pitches where a singer finds them.
        const int clefIndex = 1 + 2 * clef_.staffLine;
        const int clefStep = clef_.letter == 'f' ? 31 : 35;
        const int step = clefStep + index - clefIndex;  // 20 at the least
        const int degree = step % 7;
        static constexpr std::array<int, 7> kSemitones = {0, 2, 4, 5, 7, 9, 11};
        int alteration = explicit_[static_cast<std::size_t>(index)];
        if (alteration == kUnset) {
            alteration = (clef_.flat && degree == 6) ? -1 : 0;
        }
        note.pitchName = "cdefgab"[degree];
        note.semitone = (step / 7) * 12 + kSemitones[static_cast<std::size_t>(degree)] + alteration;
    }

private:
    static constexpr int kUnset = 99;
    Clef clef_;
    std::array<int, kPositions> explicit_ = MakeUnset();
    static std::array<int, kPositions> MakeUnset() {
        std::array<int, kPositions> a{};
        a.fill(kUnset);
        return a;
    }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kNone = std::string_view::npos;

// The end of a "%" comment that starts at pos: its line end, or the end of the text.
std::size_t CommentEnd(std::string_view text, std::size_t pos) {
    const std::size_t lineEnd = text.find('\n', pos);
    return lineEnd == kNone ? text.size() : lineEnd;
}

// The markup tags of syllable text that may also stand in a note group. One-letter
// tags are left out there: "<" and ">" after a pitch are liquescences.
bool IsNoteGroupTag(std::string_view name) {
    if (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    static constexpr std::array<std::string_view, 9> kNames = {"nlba", "alt", "eu", "pr",   "sp",
                                                               "sc",   "ul",  "tt", "clear"};
    for (const std::string_view known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// A markup element at pos ("<" there): the position after it, or kNone when no tag
// starts there. <v> and <alt> run to their closing tag before limit, since their
// content is text of its own; other tags, and <v> or <alt> never closed, are only the
// tag itself.
std::size_t MarkupEnd(std::string_view text, std::size_t pos, std::size_t limit, bool inNotes,
                      std::string_view* name = nullptr, std::string_view* content = nullptr) {
    constexpr std::size_t kLongestTag = 12;
    const std::size_t close = text.substr(0, std::min(limit, pos + 2 + kLongestTag)).find('>', pos);
    if (close == kNone) {
        return kNone;
    }
    const std::string_view tag = text.substr(pos + 1, close - pos - 1);
    if (!IsTagName(tag) || (inNotes && !IsNoteGroupTag(tag))) {
        return kNone;
    }
    if (name != nullptr) {
        *name = tag;
    }
    if (tag != "v" && tag != "alt") {
        return close + 1;
    }
    const std::string endTag = "</" + std::string(tag) + ">";
    const std::size_t end = text.substr(0, limit).find(endTag, close + 1);
    if (end == kNone) {
        return close + 1;
    }
    if (content != nullptr) {
        *content = text.substr(close + 1, end - close - 1);
    }
    return end + endTag.size();
}

// An attribute "[name:value]" at pos: the position after its "]", which must stand on
// the same line; kNone when it is not closed there.
std::size_t AttributeEnd(std::string_view text, std::size_t pos, std::size_t limit) {
    const std::size_t end = text.substr(0, limit).find_first_of("]\n", pos + 1);
    return (end == kNone || text[end] != ']') ? kNone : end + 1;
}

// Where the note group whose content starts at pos ends: at its ")" (closed), passing
// over comments, markup and attributes, so that a parenthesis written in them closes
// nothing. A group never closed, or one where a "(" stands after a line end (the next
// syllable's group), ends at its first line end (not closed). A "(" before any line end
// is a stray one inside the group.
struct GroupEnd {
    std::size_t pos = 0;
    bool closed = false;
};

GroupEnd FindGroupEnd(std::string_view text, std::size_t pos) {
    std::size_t lineEnd = kNone;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ')') {
            return {pos, true};
        }
        if (c == '(' && lineEnd != kNone) {
            return {lineEnd, false};
        }
        if (c == '\n' && lineEnd == kNone) {
            lineEnd = pos;
        }
        std::size_t next = kNone;
        if (c == '%') {
            next = CommentEnd(text, pos);
        } else if (c == '<') {
            next = MarkupEnd(text, pos, text.size(), true);
        } else if (c == '[' && text.substr(pos, 2) != "[[") {
            next = AttributeEnd(text, pos, text.size());
        }
        pos = next == kNone ? pos + 1 : next;
    }
    return {lineEnd == kNone ? text.size() : lineEnd, false};
}

// The text above the lines that a syllable text holds (<alt>...</alt>), cleaned as a label.
std::string AboveTextOf(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while ((pos = text.find("<alt>", pos)) != kNone) {
        std::string_view content;
        const std::size_t end = MarkupEnd(text, pos, text.size(), false, nullptr, &content);
        const std::string cleaned = CleanSyllableText(content);
        if (!cleaned.empty()) {
            if (!out.empty()) {
                out += ' ';
            }
            out += cleaned;
        }
        pos = end == kNone ? pos + 1 : end;
    }
    return out;
}

// Collects the warnings of one file, at most kKept of them and a count of the rest.
class Warnings {
public:
    Warnings(const std::string& fileName, std::vector<InputError>& out)
        : fileName_(fileName), out_(out) {}
    void Add(Place at, std::string problem) {
        if (out_.size() < kKept) {
            out_.push_back(ErrorAt(fileName_, at.line, at.column, std::move(problem)));
        } else {
            ++dropped_;
        }
    }
    void Finish() {
        std::stable_sort(out_.begin(), out_.end(), [](const InputError& a, const InputError& b) {
            return a.line != b.line ? a.line < b.line : a.position < b.position;
        });
        if (dropped_ > 0) {
            const InputError& last = out_.back();
            out_.push_back(
                ErrorAt(fileName_, last.line, last.position,
                        std::to_string(dropped_) + " more warnings of this file are not listed"));
        }
    }

private:
    static constexpr std::size_t kKept = 100;
    const std::string& fileName_;
    std::vector<InputError>& out_;
    std::size_t dropped_ = 0;
};

// The character at the cursor, as written (a whole UTF-8 sequence), for messages.
std::string CharacterAt(std::string_view text, std::size_t pos) {
    std::size_t end = pos + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return std::string(text.substr(pos, end - pos));
}

// Reads the notes of one note group into elements. Segments after "|" hold other
// notations (nabc); every (nabcLines + 1)th segment, from the first, is GABC.
class GroupReader {
public:
    GroupReader(Cursor& cursor, std::string_view text, std::size_t end, int nabcLines,
                PitchState& pitch, Score& score, Syllable& syllable, Warnings& warnings)
        : c_(cursor),
          text_(text),
          end_(end),
          nabcLines_(nabcLines),
          pitch_(pitch),
          score_(score),
          syllable_(syllable),
          elements_(syllable.elements),
          warnings_(warnings) {}

    void Read() {
        while (Here()) {
            const char ch = c_.Peek();
            if (ch == '|') {
                CloseNeume();
                c_.Advance();
                ++segment_;
                continue;
            }
            if (segment_ % (nabcLines_ + 1) != 0) {
                c_.Advance();  // another notation's codes
                continue;
            }
            ReadOne(ch);
        }
        if (fusion_) {
            warnings_.Add(fusionPlace_, "the fusion \"@[\" opened here is not closed with \"]\"");
        }
        CloseNeume();
    }

private:
    void ReadOne(char ch) {
        if (IsSpace(ch)) {
            if (!fusion_) {
                CloseNeume();
            }
            c_.Advance();
        } else if (ch == '%') {
            SkipTo(CommentEnd(text_, c_.Pos()));
        } else if (ch == '/') {
            if (!fusion_) {
                CloseNeume();
            }
            SkipSpaceMark();
        } else if (ch == '!') {
            if (breakPending_) {
                warnings_.Add(c_.Where(), "a second \"!\" is left out");
            } else {
                breakPending_ = true;
                breakPlace_ = c_.Where();
            }
            c_.Advance();
        } else if (ch == '{' || ch == '}') {
            c_.Advance();  // braces only group the notes for the drawing
        } else if (ch == '@') {
            ReadFusion();
        } else if (ch == '-') {
            debilisPending_ = true;
            c_.Advance();
        } else if (ch == '[') {
            ReadBracket();
        } else if (ch == ']') {
            ReadClosingBracket();
        } else if (ch == '<') {
            ReadMarkup();
        } else if (ch == '(') {
            warnings_.Add(c_.Where(), "a stray \"(\" inside a note group is left out");
            c_.Advance();
        } else if (ch == ',' || ch == ';' || ch == ':' || ch == '`' || ch == '^') {
            ReadBar();
        } else if (ch == 'z' || ch == 'Z') {
            CloseNeume();
            c_.Advance();
            while (Here() && (c_.Peek() == '+' || c_.Peek() == '-' || c_.Peek() == '0')) {
                c_.Advance();
            }
        } else if (TryClef()) {
            // read
        } else if (PositionIndex(Lower(ch)) >= 0) {
            ReadPitch();
        } else {
            warnings_.Add(c_.Where(), "the sign \"" + CharacterAt(text_, c_.Pos()) +
                                          "\" cannot be read as GABC and is left out");
            c_.Advance();
            while (Here() && (static_cast<unsigned char>(c_.Peek()) & 0xC0) == 0x80) {
                c_.Advance();
            }
        }
    }

    bool Here() const { return c_.Pos() < end_; }
    char PeekIn(std::size_t ahead) const { return c_.Pos() + ahead < end_ ? c_.Peek(ahead) : '\0'; }
    void SkipTo(std::size_t pos) {
        while (c_.Pos() < std::min(pos, end_)) {
            c_.Advance();
        }
    }

    void CloseNeume() {
        if (breakPending_) {
            warnings_.Add(breakPlace_, "a \"!\" with no note after it is left out");
        }
        if (!neume_.notes.empty()) {
            elements_.emplace_back(std::move(neume_));
            neume_ = Neume{};
        }
        breakPending_ = false;
        debilisPending_ = false;
        fusePending_ = false;
    }

    // "@[" opens a fusion of the notes up to "]"; "@" alone fuses the next note to
    // the one before. Fused notes stay in one neume.
    void ReadFusion() {
        if (PeekIn(1) == '[') {
            if (fusion_) {
                warnings_.Add(c_.Where(), "a fusion \"@[\" inside a fusion is read as part of it");
            }
            fusion_ = true;
            fusionPlace_ = c_.Where();
            c_.Advance();
            c_.Advance();
            return;
        }
        fusePending_ = true;
        c_.Advance();
    }

    // "[[" and "]]" bracket notes and keep them; "[name:value]" is an attribute of
    // the drawing, skipped whatever its value holds.
    void ReadBracket() {
        if (PeekIn(1) == '[') {
            c_.Advance();
            c_.Advance();
            return;
        }
        const std::size_t end = AttributeEnd(text_, c_.Pos(), end_);
        if (end == kNone) {
            warnings_.Add(c_.Where(),
                          "an attribute \"[\" not closed with \"]\" on its line is "
                          "left out to the end of the line");
            SkipTo(CommentEnd(text_, c_.Pos()));
            return;
        }
        const std::string_view attribute = text_.substr(c_.Pos() + 1, end - c_.Pos() - 2);
        if (attribute.substr(0, 4) == "alt:") {
            AddAboveText(attribute.substr(4));
        }
        SkipTo(end);
    }

    void ReadClosingBracket() {
        if (fusion_) {
            fusion_ = false;
            c_.Advance();
        } else if (PeekIn(1) == ']') {
            c_.Advance();
            c_.Advance();
        } else {
            warnings_.Add(c_.Where(), "a \"]\" that closes nothing is left out");
            c_.Advance();
        }
    }

    void ReadMarkup() {
        std::string_view name;
        std::string_view content;
        const std::size_t end = MarkupEnd(text_, c_.Pos(), end_, true, &name, &content);
        if (end == kNone) {
            warnings_.Add(c_.Where(), "the sign \"<\" with no note before it is left out");
            c_.Advance();
            return;
        }
        if (name == "alt") {
            AddAboveText(content);
        }
        SkipTo(end);
    }

    void AddAboveText(std::string_view text) {
        const std::string cleaned = CleanSyllableText(text);
        if (!cleaned.empty()) {
            if (!syllable_.aboveText.empty()) {
                syllable_.aboveText += ' ';
            }
            syllable_.aboveText += cleaned;
        }
    }

    // "/", "//", "/0", "/!", "/[factor]"
    void SkipSpaceMark() {
        c_.Advance();
        while (Here()) {
            const char ch = c_.Peek();
            if (ch == '/' || ch == '0' || ch == '!') {
                c_.Advance();
            } else if (ch == '[' && PeekIn(1) != '[') {
                const std::size_t end = AttributeEnd(text_, c_.Pos(), end_);
                if (end == kNone) {
                    break;
                }
                SkipTo(end);
            } else {
                break;
            }
        }
    }

    void ReadBar() {
        CloseNeume();
        const char ch = c_.Peek();
        c_.Advance();
        BarKind kind = BarKind::Minima;
        switch (ch) {
            case ',':
                kind = BarKind::Minima;
                break;
            case ';':
                kind = BarKind::Minor;
                break;
            case ':':
                kind = BarKind::Maior;
                if (Here() && c_.Peek() == ':') {
                    kind = BarKind::Finalis;
                    c_.Advance();
                }
                break;
            default:
                kind = BarKind::Virgula;
                break;
        }
        while (Here() &&
               (IsDigit(c_.Peek()) || c_.Peek() == '?' || c_.Peek() == '\'' || c_.Peek() == '_')) {
            c_.Advance();
        }
        elements_.emplace_back(Bar{kind});
        pitch_.ResetAccidentals();
    }

    // "c1".."c5", "f1".."f5", with "b" for a flat clef, and "@c2" linking a second clef.
    bool TryClef() {
        const char ch = c_.Peek();
        if (ch != 'c' && ch != 'f') {
            return false;
        }
        std::size_t digitAt = 1;
        bool flat = false;
        if (PeekIn(1) == 'b') {
            flat = true;
            digitAt = 2;
        }
        const char digit = PeekIn(digitAt);
        if (digit < '1' || digit > '5') {
            return false;
        }
        CloseNeume();
        for (std::size_t k = 0; k <= digitAt; ++k) {
            c_.Advance();
        }
        const Clef clef{ch, digit - '0', flat};
        elements_.emplace_back(clef);
        pitch_.SetClef(clef);
        // A linked clef ("c4@c2") belongs to a second staff; it is skipped.
        if (Here() && c_.Peek() == '@' && (PeekIn(1) == 'c' || PeekIn(1) == 'f')) {
            c_.Advance();
            c_.Advance();
            if (Here() && c_.Peek() == 'b') {
                c_.Advance();
            }
            if (Here() && IsDigit(c_.Peek())) {
                c_.Advance();
            }
        }
        return true;
    }

    void ReadPitch() {
        const Place where = c_.Where();
        const char letter = c_.Peek();
        const int index = PositionIndex(Lower(letter));
        c_.Advance();
        const char next = PeekIn(0);
        if (next == 'x' || next == 'y' || next == '#') {
            // An accidental on this staff position; it makes no note.
            c_.Advance();
            if (Here() && c_.Peek() == '?') {
                c_.Advance();
            }
            pitch_.SetAccidental(index, next == 'x' ? -1 : next == '#' ? 1 : 0);
            return;
        }
        if (next == '+') {
            // A custos: shows the next pitch, makes no note.
            c_.Advance();
            CloseNeume();
            return;
        }
        Note note;
        note.position = letter >= 'A' && letter <= 'Z' ? Lower(letter) : letter;
        note.shape = letter >= 'A' && letter <= 'Z' ? NoteShape::Inclinatum : NoteShape::Punctum;
        note.initioDebilis = debilisPending_;
        note.glyphBreakBefore = breakPending_ && !neume_.notes.empty();
        note.fused = fusion_ || (fusePending_ && !neume_.notes.empty());
        if (fusePending_ && !neume_.notes.empty()) {
            neume_.notes.back().fused = true;
        }
        note.line = where.line;
        note.column = where.column;
        debilisPending_ = false;
        breakPending_ = false;
        fusePending_ = false;
        pitch_.Pitch(index, note);
        neume_.notes.push_back(note);
        ++score_.pitchCount;
        ++score_.noteCount;
        ReadSigns();
    }

    // The signs written after a pitch; "vv" and "ss" repeat the note.
    void ReadSigns() {
        while (Here()) {
            Note& note = neume_.notes.back();
            const char ch = c_.Peek();
            switch (ch) {
                case 'v':
                case 's': {
                    const NoteShape shape = ch == 'v' ? NoteShape::Virga : NoteShape::Stropha;
                    if (note.shape == shape) {
                        Note again = note;
                        again.repeated = true;
                        again.glyphBreakBefore = false;
                        again.moraCount = 0;
                        again.horizontalEpisema = false;
                        again.verticalEpisema = false;
                        again.liquescence = Liquescence::None;
                        neume_.notes.push_back(again);
                        ++score_.noteCount;
                    } else {
                        note.shape = shape;
                    }
                    break;
                }
                case 'V':
                    note.shape = NoteShape::VirgaReversa;
                    break;
                case 'w':
                case 'W':
                    note.shape = NoteShape::Quilisma;
                    break;
                case 'o':
                case 'O':
                    note.shape = NoteShape::Oriscus;
                    break;
                case 'r':
                    // "r1" to "r5" are signs above the note; "r" and "r0" a punctum cavum.
                    if (PeekIn(1) < '1' || PeekIn(1) > '5') {
                        note.shape = NoteShape::Cavum;
                    }
                    break;
                case 'R':
                case 'q':
                    note.shape = NoteShape::Quadratum;
                    break;
                case '~':
                    note.liquescence = Liquescence::Deminutus;
                    break;
                case '<':
                    if (MarkupEnd(text_, c_.Pos(), end_, true) != kNone) {
                        return;  // a tag such as <nlba> after the note
                    }
                    note.liquescence = Liquescence::Ascending;
                    break;
                case '>':
                    note.liquescence = Liquescence::Descending;
                    break;
                case '.':
                    ++note.moraCount;
                    break;
                case '_':
                    note.horizontalEpisema = true;
                    break;
                case '\'':
                    note.verticalEpisema = true;
                    break;
                case '[': {
                    if (PeekIn(1) == '[') {
                        return;
                    }
                    const std::size_t end = AttributeEnd(text_, c_.Pos(), end_);
                    if (end == kNone) {
                        return;
                    }
                    const std::string_view attribute =
                        text_.substr(c_.Pos() + 1, end - c_.Pos() - 2);
                    if (attribute.substr(0, 4) == "alt:") {
                        AddAboveText(attribute.substr(4));
                    }
                    SkipTo(end);
                    continue;
                }
                default:
                    if (!IsDigit(ch)) {
                        return;
                    }
                    break;
            }
            c_.Advance();
        }
    }

    Cursor& c_;
    std::string_view text_;
    std::size_t end_;
    int nabcLines_;
    PitchState& pitch_;
    Score& score_;
    Syllable& syllable_;
    std::vector<Element>& elements_;
    Warnings& warnings_;
    Neume neume_;
    int segment_ = 0;
    bool breakPending_ = false;
    bool debilisPending_ = false;
    bool fusePending_ = false;
    bool fusion_ = false;
    Place fusionPlace_;
    Place breakPlace_;
};

int HeaderNumber(const std::vector<std::pair<std::string, std::string>>& header,
                 std::string_view name, int fallback) {
    for (const auto& [key, value] : header) {
        if (key == name) {
            if (value.size() == 1 && IsDigit(value[0])) {
                return value[0] - '0';
            }
            return fallback;
        }
    }
    return fallback;
}

void ParseBody(std::string_view body, Place start, const std::string& fileName, Score& score,
               int nabcLines) {
    Cursor c(body, start);
    PitchState pitch;
    Warnings warnings(fileName, score.warnings);
    while (!c.AtEnd()) {
        // The text of a syllable, up to its note group; comments are left out, and
        // verbatim and markup text is taken whole, so that a "(" in it opens nothing.
        Place textPlace = c.Where();
        std::string text;
        bool started = false;
        while (!c.AtEnd() && c.Peek() != '(') {
            if (c.Peek() == '%') {
                while (!c.AtEnd() && c.Peek() != '\n') {
                    c.Advance();
                }
                continue;
            }
            if (!started && !IsSpace(c.Peek())) {
                started = true;
                textPlace = c.Where();
            }
            std::size_t end = c.Pos() + 1;
            if (c.Peek() == '<') {
                std::string_view name;
                const std::size_t markupEnd = MarkupEnd(body, c.Pos(), body.size(), false, &name);
                end = markupEnd == kNone ? end : markupEnd;
                if ((name == "v" || name == "alt") && markupEnd == c.Pos() + name.size() + 2) {
                    warnings.Add(c.Where(), "the tag <" + std::string(name) +
                                                "> opened here is not closed; its text is read "
                                                "as it stands");
                }
            }
            text += body.substr(c.Pos(), end - c.Pos());
            while (c.Pos() < end) {
                c.Advance();
            }
        }
        Syllable syllable;
        syllable.text = std::string(Trim(text, kWhiteSpace));
        syllable.label = CleanSyllableText(text, &syllable.verseSign);
        syllable.aboveText = AboveTextOf(text);
        // A blank before a syllable ends the word: accidentals hold to the end of a word.
        bool wordStart = false;
        for (const char ch : text) {
            wordStart = wordStart || IsSpace(ch);
        }
        syllable.wordStart = wordStart;
        if (wordStart) {
            pitch.ResetAccidentals();
        }
        if (c.AtEnd()) {
            if (!syllable.label.empty() || !syllable.aboveText.empty()) {
                syllable.line = textPlace.line;
                syllable.column = textPlace.column;
                score.syllables.push_back(std::move(syllable));
            }
            break;
        }
        const Place groupPlace = c.Where();
        syllable.line = started ? textPlace.line : groupPlace.line;
        syllable.column = started ? textPlace.column : groupPlace.column;
        c.Advance();  // "("
        const GroupEnd end = FindGroupEnd(body, c.Pos());
        if (!end.closed) {
            warnings.Add(groupPlace,
                         "the note group opened here is not closed with \")\"; it "
                         "is read to the end of its line");
        }
        GroupReader(c, body, end.pos, nabcLines, pitch, score, syllable, warnings).Read();
        if (!c.AtEnd() && c.Peek() == ')') {
            c.Advance();
        }
        score.syllables.push_back(std::move(syllable));
    }
    warnings.Finish();
}

// The text with every lone carriage return (an old Mac line end) made a line feed.
std::string WithLineFeeds(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) {
            out[i] = '\n';
        }
    }
    return out;
}

}  // namespace

Score ParseScore(std::string_view rawText, const std::string& fileName) {
    const std::string text = WithLineFeeds(rawText);
    SplitFile split = SplitHeader(text, fileName);
    Score score;
    score.header = std::move(split.header);
    const int nabcLines = HeaderNumber(score.header, "nabc-lines", 1);
    if (auto unpacked = UnpackJsonBody(split.body, fileName, split.bodyLine)) {
        ParseBody(*unpacked, Place{1, 1}, fileName, score, nabcLines);
    } else {
        ParseBody(split.body, Place{split.bodyLine, 1}, fileName, score, nabcLines);
    }
    return score;
}

}  // namespace tesselo::corpus::gabc
