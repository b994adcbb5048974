#include "parameters/parameter_grids.h"

#include <memory>

#include "corpus/my_sss.h"
#include "parameters/melodic_weights.h"

namespace tesselo::parameters {

void CreateParameterDataSource(MatchingParameters& p, const corpus::NeumeCatalogue& catalogue,
                               const corpus::Corpus& corpus) {
    p.DataSource =
        std::make_shared<corpus::MySSS>(catalogue, p.InsertionCosts, p.SimilarityMatrix, corpus);
}

void CreateMelodicDataSource(MatchingParameters& weights, const corpus::Corpus& corpus) {
    const std::vector<std::string> names = MelodicStepNames();
    weights.DataSource = std::make_shared<corpus::MySSS>(
        std::span<const std::string>(names), weights.InsertionCosts, weights.SimilarityMatrix,
        corpus, corpus::GridHeadings{.similarityRows = "from step", .costRows = "step"});
}

bool CopyGridsIntoTables(MatchingParameters& p) {
    if (!p.DataSource) {
        return true;
    }
    corpus::MySSS& grids = *p.DataSource;
    for (int k = 1; k <= p.n; ++k) {
        p.Cost(k) = grids.insertioncost(k);
    }
    bool symmetric = true;
    for (int r = 1; r <= p.n; ++r) {
        for (int c = r; c <= p.n; ++c) {
            const double v = grids.sim(r, c);
            p.Sim(r, c) = v;
            p.Sim(c, r) = v;
            if (grids.sim(c, r) != v) {
                symmetric = false;
            }
        }
    }
    return symmetric;
}

}  // namespace tesselo::parameters
