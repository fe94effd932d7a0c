#include "Bench.h"
#include "support/ChildProcess.h"
#include "support/IsolatedCommonData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The best of many short batches, so that a busy machine disturbs the result little.
constexpr double kdShortestBatchSeconds = 0.002;
constexpr int knBatches = 25;

struct Entry
{
    const char* title;
    Goal goal;
    std::function<double()> measure;
};

std::vector<Entry>& Table()
{
    static std::vector<Entry> s_voTable;
    return s_voTable;
}

double SecondsOf(const std::function<void(long)>& batch, long calls)
{
    const auto start = std::chrono::steady_clock::now();
    batch(calls);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

Row::Row(const char* title, Goal goal, std::function<double()> measure)
{
    Table().push_back({title, goal, std::move(measure)});
}

void Use(const void*) {}

namespace
{

// Enough calls for a batch to last the shortest time worth measuring.
long CallsForABatch(const std::function<void(long)>& batch)
{
    long calls = 1;
    while (SecondsOf(batch, calls) < kdShortestBatchSeconds)
        calls *= 2;
    return calls;
}

} // namespace

double SecondsPerCallOfBatch(const std::function<void(long)>& batch)
{
    const long calls = CallsForABatch(batch);
    double best = SecondsOf(batch, calls);
    for (int round = 1; round < knBatches; ++round)
        best = std::min(best, SecondsOf(batch, calls));
    return best / static_cast<double>(calls);
}

double RatioOfBatches(const std::function<void(long)>& numerator, const std::function<void(long)>& denominator)
{
    const long numeratorCalls = CallsForABatch(numerator);
    const long denominatorCalls = CallsForABatch(denominator);
    double bestNumerator = SecondsOf(numerator, numeratorCalls);
    double bestDenominator = SecondsOf(denominator, denominatorCalls);
    for (int round = 1; round < knBatches; ++round)
    {
        bestNumerator = std::min(bestNumerator, SecondsOf(numerator, numeratorCalls));
        bestDenominator = std::min(bestDenominator, SecondsOf(denominator, denominatorCalls));
    }
    return (bestNumerator / static_cast<double>(numeratorCalls)) /
           (bestDenominator / static_cast<double>(denominatorCalls));
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A row may measure other processes, which run a routine of this program.
    IsolatedCommonData::JoinParent();
    if (const auto result = ChildRoutine::RunIfAsked())
        return *result;
    std::printf("%-84s %9s  %s\n", "Benchmark", "Ratio", "Goal");
    for (const auto& [title, goal, measure] : Table())
    {
        if (argc > 1 && !std::strstr(title, argv[1]))
            continue;
        const double ratio = measure();
        const bool met = goal.isUpperBound ? ratio <= goal.ratio : ratio >= goal.ratio;
        std::printf("%-84s %9.3f  %s %g%s\n", title, ratio, goal.isUpperBound ? "<=" : ">=", goal.ratio,
                    met ? "" : "  MISSED");
    }
}
