#pragma once

#include <memory>
#include <optional>
#include <string>

#include "statistics/statistics_server.h"

namespace tesselo::statistics {

// The statistics server on R embedded in this process through RInside.
//
// There is one R per process: the first Connect("R") starts it, on the thread that
// calls it (the user-interface thread), and it lives until the process ends; later
// connections, from this object or another, reuse it and its workspace. Disconnect
// only ends this object's use of it. R errors never unwind through this code: every
// expression runs inside R's own error handling and a failure comes back as false /
// nullopt with R's message in LastErrorText().
class RStatisticsServer : public StatisticsServer {
public:
    bool Connect(const std::string& name) override;
    void Disconnect() override;
    bool IsConnected() const override { return connected_; }
    // Integers become an R integer vector, Reals a double vector, Texts a character
    // vector (UTF-8); a value with cols > 0 arrives as a rows x cols matrix. Null
    // assigns NULL. The symbol is used as a name, never parsed.
    bool Assign(const std::string& symbol, const RValue& value) override;
    // Allocates the matrix in R and copies each column's stored run into it once.
    bool AssignUpperTriangle(const std::string& symbol, std::span<const double> packed,
                             int n) override;
    // The same, each thread giving back the whole pages of `packed` it has copied.
    bool AssignUpperTriangleReleasing(const std::string& symbol, std::span<double> packed,
                                      int n) override;
    // Logical values come back as Integers (NA as NaN), factors as their labels.
    std::optional<RValue> EvalValue(const std::string& expression) override;
    bool EvalStatement(const std::string& expression) override;
    std::string LastErrorText() const override { return lastError_; }
    // Counts the jobs run in the process's one R, from every connection.
    std::optional<std::uint64_t> WorkspaceVersion() const override;

private:
    bool AssignTriangle(const std::string& symbol, std::span<const double> packed, int n,
                        bool release);
    bool Fail(std::string text);
    bool CheckUsable();
    bool CheckExpression(const std::string& expression);

    bool connected_ = false;
    std::string lastError_;
};

// The server the program uses: R embedded in the process.
std::unique_ptr<StatisticsServer> MakeEmbeddedR();

}  // namespace tesselo::statistics
