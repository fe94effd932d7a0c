#pragma once

// A benchmark is a ratio of two measurements from the same run, with the goal that it should meet:
//
//     const Row koCopy("Copying a CVString, times as fast as std::wstring", AtLeast(3), [] { return ... / ...; });

#include <functional>

struct Goal
{
    bool isUpperBound;
    double ratio;
};

constexpr Goal AtMost(double ratio)
{
    return {true, ratio};
}

constexpr Goal AtLeast(double ratio)
{
    return {false, ratio};
}

// Adds a row to the table.
struct Row
{
    Row(const char* title, Goal goal, std::function<double()> measure);
};

// Keeps the compiler from dropping the work that made an object.
void Use(const void* object);

// The best time of one call of a batch, which is given how many calls to make.
double SecondsPerCallOfBatch(const std::function<void(long calls)>& batch);

// The best time of one call of the action.
template <class Action>
double Seconds(Action&& action)
{
    return SecondsPerCallOfBatch([&](long calls) {
        for (long call = 0; call < calls; ++call)
            action();
    });
}

// The best time of one call of the first action over that of the second. The two are measured in turns, so that a
// change in the machine's speed during the run affects both alike.
double RatioOfBatches(const std::function<void(long calls)>& numerator,
                      const std::function<void(long calls)>& denominator);

template <class Numerator, class Denominator>
double TimesAsLong(Numerator&& numerator, Denominator&& denominator)
{
    const auto batchOf = [](auto& action) {
        return [&action](long calls) {
            for (long call = 0; call < calls; ++call)
                action();
        };
    };
    return RatioOfBatches(batchOf(numerator), batchOf(denominator));
}

// How much more ten times the input costs. secondsFor(size) measures one size.
template <class Measure>
double TenfoldCost(int size, Measure secondsFor)
{
    return secondsFor(10 * size) / secondsFor(size);
}
