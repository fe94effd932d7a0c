#include "support/Sweep.h"

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/VorlaException.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace
{

constexpr size_t kuLargestSoundAllocation = 4 * 1024 * 1024;
constexpr unsigned char kabyFlippedBits[] = {0x01, 0x40, 0x80, 0xFF};
constexpr std::uint64_t kullDefaultSeed = 17;
constexpr size_t kuMostDamagesPerInput = 4;
constexpr size_t kuMostChangedBytes = 8;
constexpr size_t kuLongestGrowth = 64;
constexpr auto kStallReported = std::chrono::seconds(30);

enum class Outcome
{
    kResult,
    kLibraryException,
    kOther,
};

Outcome Parse(const ByteBuffer& damaged, const std::function<void(const ByteBuffer&)>& parse)
{
    try
    {
        parse(damaged);
        return Outcome::kResult;
    }
    catch (const VorlaException&)
    {
        return Outcome::kLibraryException;
    }
    catch (const std::exception& exception)
    {
        ADD_FAILURE() << exception.what() << " for " << testing::PrintToString(damaged);
        return Outcome::kOther;
    }
}

// A number from the environment, if the variable is set.
std::optional<std::uint64_t> Setting(const char* name)
{
    const char* text = std::getenv(name);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const std::uint64_t value = std::strtoull(text, &end, 0);
    if (*text == '\0' || *end != '\0')
        ADD_FAILURE() << name << " is not a number: " << text;
    return value;
}

// The random numbers of one input. They follow from the seed and the input's index alone, so that any input can be
// made again by itself.
class Dice
{
public:
    Dice(std::uint64_t seed, std::uint64_t index) : m_ullState(Mixed(Mixed(seed) ^ index)) {}

    std::uint64_t Next() { return Mixed(m_ullState += kullGoldenGamma); }
    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Next() % bound); }
    bool Coin() { return (Next() & 1) != 0; }

private:
    // SplitMix64, whose results do not depend on the standard library.
    static constexpr std::uint64_t kullGoldenGamma = 0x9E3779B97F4A7C15;
    static std::uint64_t Mixed(std::uint64_t value)
    {
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EB;
        return value ^ (value >> 31);
    }

    std::uint64_t m_ullState;
};

std::uint32_t ReadField(const ByteBuffer& bytes, size_t at, size_t width, bool bigEndian)
{
    std::uint32_t value = 0;
    for (size_t index = 0; index < width; ++index)
        value |= std::uint32_t{bytes[at + index]} << (8 * (bigEndian ? width - 1 - index : index));
    return value;
}

void WriteField(ByteBuffer& bytes, size_t at, size_t width, bool bigEndian, std::uint32_t value)
{
    for (size_t index = 0; index < width; ++index)
        bytes[at + index] = static_cast<unsigned char>(value >> (8 * (bigEndian ? width - 1 - index : index)));
}

// A size or count field, wherever one may lie, set to a value that a reader must not take on trust.
void SetField(ByteBuffer& bytes, const ByteBuffer&, Dice& dice)
{
    constexpr size_t kauWidths[] = {1, 2, 4};
    const size_t width = kauWidths[dice.Below(std::size(kauWidths))];
    if (bytes.size() < width)
        return;
    size_t at = dice.Below(bytes.size() - width + 1);
    if (dice.Coin())
        at -= at % width;
    const bool bigEndian = dice.Coin();

    const std::uint32_t old = ReadField(bytes, at, width, bigEndian);
    const std::uint32_t sign = std::uint32_t{1} << (8 * width - 1);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t values[] = {0,        1,    old + 1, old - 1, sign - 1, sign, sign | (sign - 1),
                                    size - 1, size, size + 1};
    WriteField(bytes, at, width, bigEndian, values[dice.Below(std::size(values))]);
}

void ChangeBytes(ByteBuffer& bytes, const ByteBuffer&, Dice& dice)
{
    for (size_t count = 2 + dice.Below(kuMostChangedBytes - 1); count > 0 && !bytes.empty(); --count)
        bytes[dice.Below(bytes.size())] = static_cast<unsigned char>(dice.Next());
}

void Truncate(ByteBuffer& bytes, const ByteBuffer&, Dice& dice)
{
    bytes.resize(dice.Below(bytes.size()));
}

// A piece of the sample; empty only for an empty sample.
ByteBuffer PieceOf(const ByteBuffer& sample, Dice& dice)
{
    if (sample.empty())
        return {};
    const size_t from = dice.Below(sample.size());
    return {sample.begin() + static_cast<long>(from),
            sample.begin() + static_cast<long>(from + 1 + dice.Below(sample.size() - from))};
}

void SpliceOver(ByteBuffer& bytes, const ByteBuffer& sample, Dice& dice)
{
    const ByteBuffer piece = PieceOf(sample, dice);
    const size_t at = dice.Below(bytes.size() + 1);
    bytes.resize(std::max(bytes.size(), at + piece.size()));
    std::ranges::copy(piece, bytes.begin() + static_cast<long>(at));
}

void SpliceIn(ByteBuffer& bytes, const ByteBuffer& sample, Dice& dice)
{
    const ByteBuffer piece = PieceOf(sample, dice);
    bytes.insert(bytes.begin() + static_cast<long>(dice.Below(bytes.size() + 1)), piece.begin(), piece.end());
}

void CutOut(ByteBuffer& bytes, const ByteBuffer&, Dice& dice)
{
    const size_t from = dice.Below(bytes.size());
    const size_t length = 1 + dice.Below(std::min(bytes.size() - from, kuLongestGrowth));
    if (!bytes.empty())
        bytes.erase(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + length));
}

// Bytes inserted anywhere, the end included: all of one value, or each random.
void Grow(ByteBuffer& bytes, const ByteBuffer&, Dice& dice)
{
    constexpr unsigned char kabyFills[] = {0x00, 0xFF};
    ByteBuffer added;
    added.resize(1 + dice.Below(kuLongestGrowth));
    if (dice.Coin())
        std::ranges::fill(added, kabyFills[dice.Below(std::size(kabyFills))]);
    else
        std::ranges::generate(added, [&] { return static_cast<unsigned char>(dice.Next()); });
    bytes.insert(bytes.begin() + static_cast<long>(dice.Below(bytes.size() + 1)), added.begin(), added.end());
}

using Damage = void (*)(ByteBuffer& bytes, const ByteBuffer& sample, Dice& dice);

// Fields are what the single-byte changes reach least, so they come up most often.
constexpr Damage kapfnDamages[] = {SetField,   SetField, SetField, ChangeBytes, Truncate,
                                   SpliceOver, SpliceIn, CutOut,   Grow};

ByteBuffer RandomInput(const ByteBuffer& sample, std::uint64_t seed, std::uint64_t index)
{
    Dice dice(seed, index);
    ByteBuffer bytes = sample;
    for (size_t count = 1 + dice.Below(kuMostDamagesPerInput); count > 0; --count)
        kapfnDamages[dice.Below(std::size(kapfnDamages))](bytes, sample, dice);
    return bytes;
}

// Names the input for a run of the test that gives it alone.
std::string NameOf(const ByteBuffer& sample, std::uint64_t seed, std::uint64_t index)
{
    return "random input " + std::to_string(index) + " of seed " + std::to_string(seed) + " from the sample of " +
           std::to_string(sample.size()) + " bytes (Q4_TEST_SWEEP_SEED=" + std::to_string(seed) +
           " Q4_TEST_SWEEP_INPUT=" + std::to_string(index) + ")";
}

// Prints the random input that the parser has been working on for a long while, since the test's time-out ends the
// process without a word.
class StallReport
{
public:
    explicit StallReport(const ByteBuffer& sample, std::uint64_t seed)
        : m_oWatch([this, &sample, seed](const std::stop_token& stop) {
              std::mutex mutex;
              std::unique_lock lock(mutex);
              for (std::uint64_t seen = m_ullIndex;
                   !m_oWake.wait_for(lock, stop, kStallReported, [&] { return stop.stop_requested(); });
                   seen = m_ullIndex)
              {
                  if (seen == m_ullIndex)
                      std::printf("Still on %s\n", NameOf(sample, seed, seen).c_str());
              }
          })
    {
    }
    StallReport(const StallReport&) = delete;
    StallReport& operator=(const StallReport&) = delete;
    ~StallReport() = default;

    void Reached(std::uint64_t index) { m_ullIndex = index; }

private:
    std::atomic<std::uint64_t> m_ullIndex = 0;
    std::condition_variable_any m_oWake;
    // Last, so that it stops first.
    std::jthread m_oWatch;
};

void RandomPass(const ByteBuffer& sample, const std::function<void(const ByteBuffer&)>& parse, size_t count)
{
    const std::uint64_t seed = Setting("Q4_TEST_SWEEP_SEED").value_or(kullDefaultSeed);
    const std::optional<std::uint64_t> alone = Setting("Q4_TEST_SWEEP_INPUT");
    const std::uint64_t first = alone.value_or(0);
    const std::uint64_t end = alone ? *alone + 1 : Setting("Q4_TEST_SWEEP_COUNT").value_or(count);

    StallReport stalls(sample, seed);
    CrashNote note;
    size_t results = 0;
    size_t exceptions = 0;
    const auto start = std::chrono::steady_clock::now();
    const Allocations allocations;
    for (std::uint64_t index = first; index < end && !testing::Test::HasFailure(); ++index)
    {
        const ByteBuffer input = RandomInput(sample, seed, index);
        const std::string name = NameOf(sample, seed, index);
        if (alone)
            std::printf("The %s: %s\n", name.c_str(), testing::PrintToString(input).c_str());
        stalls.Reached(index);
        note.Set(name);
        SCOPED_TRACE(name);
        const Outcome outcome = Parse(input, parse);
        results += outcome == Outcome::kResult ? 1 : 0;
        exceptions += outcome == Outcome::kLibraryException ? 1 : 0;
        EXPECT_LE(allocations.Largest(), kuLargestSoundAllocation);
        if (testing::Test::HasFailure())
            std::printf("The first failing %s: %s\n", name.c_str(), testing::PrintToString(input).c_str());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    std::printf("Random sweep of %s.%s, sample of %zu bytes, seed %llu: %zu results, %zu library exceptions, largest "
                "allocation %zu bytes, %.1f s\n",
                test.test_suite_name(), test.name(), sample.size(), static_cast<unsigned long long>(seed), results,
                exceptions, allocations.Largest(), took.count());
}

} // namespace

void Sweep(const ByteBuffer& sample, size_t randomInputs, const std::function<void(const ByteBuffer&)>& parse)
{
    ASSERT_NO_THROW(parse(sample));

    if (!Setting("Q4_TEST_SWEEP_INPUT"))
    {
        const Allocations allocations;
        for (size_t index = 0; index < sample.size(); ++index)
        {
            Parse(ByteBuffer(sample.data(), index), parse);
            for (const unsigned char bits : kabyFlippedBits)
            {
                ByteBuffer changed = sample;
                changed[index] ^= bits;
                Parse(changed, parse);
            }
            ASSERT_LE(allocations.Largest(), kuLargestSoundAllocation) << "with damage at byte " << index;
        }
    }
    if (!testing::Test::HasFailure())
        RandomPass(sample, parse, randomInputs);
}
