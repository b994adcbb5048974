#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tesselo::statistics {

// A value sent to or returned by the statistics server.
struct RValue {
    enum class Kind { Null, Integers, Reals, Texts };
    Kind kind = Kind::Null;
    std::vector<double> numbers;     // Integers and Reals, column-major for a matrix
    std::vector<std::string> texts;  // Texts
    int rows = 0;                    // a matrix has cols > 0 (rows may be 0, as in a
    int cols = 0;                    // table with no rows); a plain vector has rows =
                                     // length, cols = 0

    std::size_t size() const { return kind == Kind::Texts ? texts.size() : numbers.size(); }
    bool IsMatrix() const { return cols > 0; }
    // Element (row, column) of a matrix, both from 0.
    double At(int row, int col) const {
        return numbers[static_cast<std::size_t>(row) +
                       static_cast<std::size_t>(col) * static_cast<std::size_t>(rows)];
    }

    static RValue IntegerVector(const std::vector<std::int16_t>& values);
    static RValue RealMatrix(const std::vector<double>& columnMajor, int rows, int cols);
    static RValue TextVector(const std::vector<std::string>& values);
    static RValue Text(const std::string& value);
    static RValue Real(double value);
};

// What the last workspace save wrote: the file, the server's WorkspaceVersion then,
// and the file's time and size as written.
struct WorkspaceSave {
    std::string file;
    std::uint64_t version = 0;
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
};

// The connector to the R statistics server. All calls are synchronous and made
// from the user-interface thread. A failing call returns false / nullopt and
// leaves its reason in LastErrorText().
class StatisticsServer {
public:
    virtual ~StatisticsServer() = default;
    virtual bool Connect(const std::string& name) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool Assign(const std::string& symbol, const RValue& value) = 0;
    // Assigns the n x n real matrix whose column k (from 1) holds, in rows 1..k, the k
    // values of `packed` that follow the first k(k-1)/2, and 0 below the diagonal. The
    // embedded R writes it straight into R's own storage; this default goes through an
    // RValue for servers that have no better way.
    virtual bool AssignUpperTriangle(const std::string& symbol, std::span<const double> packed,
                                     int n);
    // AssignUpperTriangle for a table that is not needed afterwards: the embedded R gives
    // the table's memory back to the system as it copies it, so that the two are never
    // held in whole at once. Afterwards, whatever the outcome, `packed` holds nothing
    // usable and is to be released. This default copies it as AssignUpperTriangle does.
    virtual bool AssignUpperTriangleReleasing(const std::string& symbol, std::span<double> packed,
                                              int n) {
        return AssignUpperTriangle(symbol, packed, n);
    }
    virtual std::optional<RValue> EvalValue(const std::string& expression) = 0;
    virtual bool EvalStatement(const std::string& expression) = 0;
    virtual std::string LastErrorText() const = 0;
    // A number that changes with every call that reaches R, so that an equal number
    // means the workspace is as it was; nullopt when the server cannot tell.
    virtual std::optional<std::uint64_t> WorkspaceVersion() const { return std::nullopt; }

    // Kept by SaveServerWorkspace, so that an unchanged workspace is not written twice.
    std::optional<WorkspaceSave> lastSave;
};

}  // namespace tesselo::statistics
