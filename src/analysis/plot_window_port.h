#pragma once

#include <string>

namespace tesselo::analysis {

// The window that shows a plot of a clustering: a picture (PNG bytes) under a caption.
class PlotWindowPort {
public:
    virtual ~PlotWindowPort() = default;
    virtual void ShowPlot(const std::string& caption, const std::string& png) = 0;
};

}  // namespace tesselo::analysis
