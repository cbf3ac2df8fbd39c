// The line solver on the shipped catalogue: every puzzle, and the 20 x 20 puzzles alone. The
// catalogue is generated once from content/ before the timings start.
#include "Catalogue.h"
#include "game/rules/LineSolver.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// One size serves as both width and height, so the grids handed to the solver are square.
struct Grid {
    int size;
    puzzlegen::Mask mask;
};

// The list is built on the first call and shared by later ones. If the catalogue cannot be built,
// the list is empty, so the benchmarks run over no puzzles and the puzzles counter shows 0.
const std::vector<Grid>& AllGrids() {
    static const std::vector<Grid> grids = [] {
        // The content folder is found from the path of this source as given to the compiler. For
        // example "bench/BenchSolver.cpp" is cut at its last slash to "bench" and becomes
        // "bench/../content", which as a relative path depends on the working directory.
        std::string source = __FILE__;
        std::string content = source.substr(0, source.rfind('/')) + "/../content";
        std::vector<std::string> problems;
        std::optional<puzzlegen::Catalogue> catalogue = puzzlegen::BuildCatalogue(content, problems);
        std::vector<Grid> result;
        if (!catalogue) {
            std::fprintf(stderr, "no catalogue in %s\n", content.c_str());
            return result;
        }
        for (const auto& mode : catalogue->modes) {
            for (const auto& set : mode) {
                for (const auto& puzzle : set.puzzles) {
                    result.push_back({puzzle.picture.size, puzzle.choice.mask});
                }
            }
        }
        return result;
    }();
    return grids;
}

void SolveGrids(benchmark::State& state, int onlySize) {
    std::vector<puzzlegen::GridSolver> solvers;
    for (const Grid& grid : AllGrids()) {
        // Zero stands for every size, and another value keeps only grids of exactly that size.
        if (onlySize == 0 || grid.size == onlySize) {
            // Solvers are made before the timed loop, so deriving them from the masks is not
            // measured.
            solvers.push_back(puzzlegen::GridSolver::FromMask(grid.size, grid.size, grid.mask));
        }
    }
    for (auto _ : state) {
        for (const puzzlegen::GridSolver& solver : solvers) {
            // The result is otherwise unused, and this keeps the compiler from dropping the call.
            benchmark::DoNotOptimize(solver.SolveByLines());
        }
    }
    state.counters["puzzles"] = static_cast<double>(solvers.size());
}

void BM_SolveWholeCatalogue(benchmark::State& state) {
    SolveGrids(state, 0);
}
void BM_Solve20x20(benchmark::State& state) {
    SolveGrids(state, 20);
}
void BM_UniquenessWholeCatalogue(benchmark::State& state) {
    std::vector<puzzlegen::GridSolver> solvers;
    for (const Grid& grid : AllGrids()) {
        solvers.push_back(puzzlegen::GridSolver::FromMask(grid.size, grid.size, grid.mask));
    }
    for (auto _ : state) {
        for (const puzzlegen::GridSolver& solver : solvers) {
            // Unlike the line solver runs, this measures counting the solutions of each grid.
            benchmark::DoNotOptimize(solver.CountSolutions());
        }
    }
}

} // namespace

BENCHMARK(BM_SolveWholeCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solve20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniquenessWholeCatalogue)->Unit(benchmark::kMillisecond);
