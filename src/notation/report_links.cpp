#include "notation/report_links.h"

namespace tesselo::notation {

const ReportLink* LinkAt(const std::vector<ReportLink>& links, float y) {
    for (const ReportLink& link : links) {
        if (link.top <= y && y < link.bottom) {
            return &link;
        }
    }
    return nullptr;
}

}  // namespace tesselo::notation
