#include "corpus/my_sss.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tesselo::corpus {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) {
            return false;
        }
    }
    return true;
}

// The first maxChars characters of a UTF-8 text.
std::string CutToCharacters(std::string text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) {
                text.resize(i);
                break;
            }
            ++chars;
        }
    }
    return text;
}

double ValueOr0(std::span<const double> values, std::size_t index) {
    return index < values.size() ? values[index] : 0.0;
}

}  // namespace

DataTable::DataTable(std::string name, std::vector<std::string> fieldNames,
                     std::vector<FieldType> fieldTypes)
    : name_(std::move(name)),
      fieldNames_(std::move(fieldNames)),
      fieldTypes_(std::move(fieldTypes)) {
    if (fieldNames_.size() != fieldTypes_.size()) {
        throw std::invalid_argument("DataTable " + name_ + ": every field needs a type");
    }
}

int DataTable::FieldIndex(const std::string& name) const {
    for (std::size_t f = 0; f < fieldNames_.size(); ++f) {
        if (SameIgnoringCase(fieldNames_[f], name)) {
            return static_cast<int>(f);
        }
    }
    return -1;
}

void DataTable::AddRow(std::vector<Value> values) {
    if (values.size() != fieldNames_.size()) {
        throw std::invalid_argument("DataTable " + name_ + ": a row needs one value per field");
    }
    for (std::size_t f = 0; f < values.size(); ++f) {
        const bool isText = std::holds_alternative<std::string>(values[f]);
        if (isText != (fieldTypes_[f] == FieldType::Text)) {
            throw std::invalid_argument("DataTable " + name_ +
                                        ": value of the wrong type for field " + fieldNames_[f]);
        }
        if (isText) {
            values[f] =
                CutToCharacters(std::get<std::string>(std::move(values[f])), kMaxTextLength);
        }
    }
    rows_.push_back(std::move(values));
}

const DataTable::Value& DataTable::At(int row, int field) const {
    if (row < 1 || row > RowCount() || field < 0 || field >= FieldCount()) {
        throw std::out_of_range("DataTable " + name_ + ": no cell at row " + std::to_string(row) +
                                ", field " + std::to_string(field));
    }
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(field)];
}

bool DataTable::Set(int row, int field, const Value& value) {
    if (row < 1 || row > RowCount() || field < 0 || field >= FieldCount()) {
        return false;
    }
    Value& cell = rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(field)];
    if (TypeOf(field) == FieldType::Double) {
        const auto* number = std::get_if<double>(&value);
        if (number == nullptr || !std::isfinite(*number)) {
            return false;
        }
        cell = *number;
        return true;
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) {
        return false;
    }
    cell = CutToCharacters(*text, kMaxTextLength);
    return true;
}

void DataTable::Move(int row) {
    if (row < 1 || row > RowCount()) {
        throw std::out_of_range("DataTable " + name_ + ": no row " + std::to_string(row));
    }
    current_ = row;
}

double DataTable::DoubleOf(const std::string& field) const {
    const int f = FieldIndex(field);
    if (f < 0) {
        throw std::out_of_range("DataTable " + name_ + ": no field " + field);
    }
    return DoubleAt(current_, f);
}

double DataTable::DoubleAt(int row, int field) const {
    const auto* number = std::get_if<double>(&At(row, field));
    return number != nullptr ? *number : 0.0;
}

// The names of types 1..n.
static std::vector<std::string> TypeNames(const NeumeCatalogue& catalogue) {
    std::vector<std::string> names;
    for (int i = 1; i <= catalogue.TypeCount; ++i) {
        names.push_back(catalogue.Name(i));
    }
    return names;
}

MySSS::MySSS(const NeumeCatalogue& catalogue, std::span<const double> insertionCosts,
             std::span<const double> similarity, const Corpus& corpus)
    : MySSS(TypeNames(catalogue), insertionCosts, similarity, corpus) {}

MySSS::MySSS(std::span<const std::string> names, std::span<const double> insertionCosts,
             std::span<const double> similarity, const Corpus& corpus, GridHeadings headings)
    : MySX("SX", {std::string(headings.costRows), "insertionCost"},
           {DataTable::FieldType::Text, DataTable::FieldType::Double}),
      MySS("SS", {}, {}),
      mychants("ChantNames", {"Chant"}, {DataTable::FieldType::Text}),
      members_{"SX", "SS", "ChantNames"} {
    const int n = static_cast<int>(names.size());
    const auto un = static_cast<std::size_t>(n);

    for (int i = 1; i <= n; ++i) {
        MySX.AddRow({names[static_cast<std::size_t>(i - 1)],
                     ValueOr0(insertionCosts, static_cast<std::size_t>(i - 1))});
    }

    std::vector<std::string> ssNames{std::string(headings.similarityRows)};
    std::vector<DataTable::FieldType> ssTypes{DataTable::FieldType::Text};
    for (int c = 1; c <= n; ++c) {
        ssNames.push_back(names[static_cast<std::size_t>(c - 1)]);
        ssTypes.push_back(DataTable::FieldType::Double);
    }
    MySS = DataTable("SS", std::move(ssNames), std::move(ssTypes));
    for (int r = 1; r <= n; ++r) {
        std::vector<DataTable::Value> row;
        row.reserve(un + 1);
        row.emplace_back(names[static_cast<std::size_t>(r - 1)]);
        for (int c = 1; c <= n; ++c) {
            // Element (r, c) with the first index fastest.
            row.emplace_back(ValueOr0(similarity, static_cast<std::size_t>(r - 1) +
                                                      static_cast<std::size_t>(c - 1) * un));
        }
        MySS.AddRow(std::move(row));
    }

    for (const ChantRecord& chant : corpus.Chants) {
        mychants.AddRow({chant.FullName});
    }

    for (DataTable* table : {&MySX, &MySS, &mychants}) {
        if (table->RowCount() > 0) {
            table->Move(1);
        }
    }
}

DataTable* MySSS::DataMember(const std::string& name) {
    return const_cast<DataTable*>(std::as_const(*this).DataMember(name));
}

const DataTable* MySSS::DataMember(const std::string& name) const {
    if (name == "SX") {
        return &MySX;
    }
    if (name == "SS") {
        return &MySS;
    }
    if (name == "ChantNames") {
        return &mychants;
    }
    return nullptr;
}

double MySSS::insertioncost(int i) {
    MySX.Move(i);
    return MySX.DoubleOf("insertioncost");
}

double MySSS::sim(int i, int j) {
    MySS.Move(i);
    // Field j is the column of type j. It is taken by position, not by name, so that
    // two type names that differ only in case still give their own columns.
    if (j < 1 || j >= MySS.FieldCount()) {
        throw std::out_of_range("SS: no neume type " + std::to_string(j));
    }
    return MySS.DoubleAt(i, j);
}

}  // namespace tesselo::corpus
