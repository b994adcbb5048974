#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "corpus/records.h"

namespace tesselo::corpus {

// The heading of the first column of the similarity table: the row's neume type.
inline constexpr std::string_view kGridHeading = "from neume";

// An in-memory table with typed fields, editable rows and a current row, as the
// grids show it. Row numbers are 1-based; field names match without regard to case.
class DataTable {
public:
    enum class FieldType { Text, Double };
    using Value = std::variant<std::string, double>;
    // Text fields hold up to 255 characters; longer texts are cut.
    static constexpr std::size_t kMaxTextLength = 255;

    DataTable(std::string name, std::vector<std::string> fieldNames,
              std::vector<FieldType> fieldTypes);

    const std::string& Name() const { return name_; }
    int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const std::string& FieldName(int field) const {
        return fieldNames_.at(static_cast<std::size_t>(field));
    }
    FieldType TypeOf(int field) const { return fieldTypes_.at(static_cast<std::size_t>(field)); }
    // The 0-based field index of a name (case-insensitive); -1 when there is none.
    int FieldIndex(const std::string& name) const;

    void AddRow(std::vector<Value> values);
    const Value& At(int row, int field) const;
    // Sets a value; a Double field takes only a finite double, a Text field only a text.
    // False (and the cell unchanged) when the value does not fit or the cell does not exist.
    bool Set(int row, int field, const Value& value);

    // The current row (1-based; 0 when the table has no rows). Move throws
    // std::out_of_range for a row that does not exist.
    int CurrentRow() const { return current_; }
    void Move(int row);
    // The value of a field of the current row as a Double (0 for a text field);
    // throws std::out_of_range for an unknown field or when there is no current row.
    double DoubleOf(const std::string& field) const;
    // The value of a cell as a Double (0 for a text field); throws std::out_of_range.
    double DoubleAt(int row, int field) const;

private:
    std::string name_;
    std::vector<std::string> fieldNames_;
    std::vector<FieldType> fieldTypes_;
    std::vector<std::vector<Value>> rows_;
    int current_ = 0;
};

// The headings of the name columns of "SS" and "SX".
struct GridHeadings {
    std::string_view similarityRows = kGridHeading;
    std::string_view costRows = "neumeID";
};

// The grid data source: three tables built once, at creation, from the catalogue,
// the matching parameters and the corpus as they are then ("SX": insertion costs,
// "SS": similarity matrix, "ChantNames": the loaded chants). For the parameter
// tables it is also the editing buffer read back through insertioncost() and sim().
class MySSS {
public:
    // insertionCosts has n values; similarity is n x n with the first index fastest.
    // Either may be empty (then their tables hold zeros).
    MySSS(const NeumeCatalogue& catalogue, std::span<const double> insertionCosts,
          std::span<const double> similarity, const Corpus& corpus);
    // The same over tables whose rows and columns are named by `names` (n names for
    // n x n tables) in place of the catalogue's neume types, with the headings of the
    // name columns of "SS" and "SX".
    MySSS(std::span<const std::string> names, std::span<const double> insertionCosts,
          std::span<const double> similarity, const Corpus& corpus, GridHeadings headings = {});

    // The data member names in the order they were registered: "SX", "SS", "ChantNames".
    const std::vector<std::string>& DataMembers() const { return members_; }
    // The table of a data member name (exact comparison); nullptr for any other name.
    DataTable* DataMember(const std::string& name);
    const DataTable* DataMember(const std::string& name) const;

    // Moves "SX" to row i and returns its "insertionCost".
    double insertioncost(int i);
    // Moves "SS" to row i and returns the value in the column of type j, element (i, j).
    // Both throw std::out_of_range for a row or type that does not exist.
    double sim(int i, int j);

    DataTable MySX;
    DataTable MySS;
    DataTable mychants;

private:
    std::vector<std::string> members_;
};

}  // namespace tesselo::corpus
