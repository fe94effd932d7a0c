#include "utilities/utilitiesdll/crypto/internal/Crc32Folding.h"

#include "utilities/utilitiesdll/crypto/internal/Crc32Tables.h"

#include <atomic>
#include <cpuid.h>
#include <immintrin.h>

// The register after a message M is M·x^32 mod P, a starting register being added into M's first four bytes. So any
// stretch of M may be replaced by a polynomial congruent to it modulo P. A lane of 16 bytes followed by d more bits
// adds (A·x^64 + B)·x^d to M, A and B being its two halves; folding replaces that by A·(x^(d+64) mod P) +
// B·(x^d mod P), at most 96 bits long, and adds it into the lane that stands d bits later. The four lanes of a step
// move a whole step at a time; at the end they are folded into one, a lane at a time, and the tables take that one.
//
// Only the functions that use the instruction are compiled for it, so that the library runs on processors without it.

namespace
{

using crc32::kuFoldStepBytes;

constexpr size_t kuLaneBytes = sizeof(__m128i);
constexpr size_t kuLanesPerStep = kuFoldStepBytes / kuLaneBytes;

constexpr int kiRegisterBits = 32;
constexpr int kiHalfLaneBits = 64;
// x^0, reflected.
constexpr uint32_t kdwReflectedOne = 0x80000000;

// Which halves of its two operands the instruction multiplies: the first (low) ones, or the second (high) ones.
constexpr int kiFirstHalves = 0x00;
constexpr int kiSecondHalves = 0x11;

// The processor's answer that holds its feature flags.
constexpr unsigned int kuProcessorFeatureLeaf = 1;

// The factor with which the instruction multiplies a half lane by x^shift, modulo P. Its product of two reflected
// 64-bit numbers, read as one reflected 128-bit number, comes out multiplied by x; and a reflected 32-bit number
// shifted one place left, read as a 64-bit one, is multiplied by x^31. So the factor is x^(shift - 32) mod P, made
// here from x^0 one multiplication by x at a time, then shifted.
constexpr uint64_t FactorForShift(int shift)
{
    uint32_t power = kdwReflectedOne;
    for (int exponent = 0; exponent < shift - kiRegisterBits; ++exponent)
        power = crc32::TimesX(power);
    return uint64_t{power} << 1;
}

// The two factors that move a lane forward by some bytes: its first half by x^(distance + 64), its second by
// x^distance, the distance in bits.
struct LaneShift
{
    uint64_t firstHalf;
    uint64_t secondHalf;
};

constexpr LaneShift ShiftBy(size_t bytes)
{
    const int distance = static_cast<int>(bytes * CHAR_BIT);
    return {FactorForShift(distance + kiHalfLaneBits), FactorForShift(distance)};
}

// From a lane to the same lane of the next step: the factors are x^544 and x^480 mod P.
constexpr LaneShift koAcrossStep = ShiftBy(kuFoldStepBytes);
// From a lane to the next one: the factors are x^160 and x^96 mod P.
constexpr LaneShift koAcrossLane = ShiftBy(kuLaneBytes);

bool AskProcessor()
{
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    return __get_cpuid(kuProcessorFeatureLeaf, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) != 0;
}

__m128i Factors(const LaneShift& shift)
{
    return _mm_set_epi64x(static_cast<long long>(shift.secondHalf), static_cast<long long>(shift.firstHalf));
}

__m128i LoadLane(const unsigned char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The lane moved forward by the factors' distance, added into the lane that stands there.
__attribute__((target("pclmul"))) __m128i FoldInto(__m128i later, __m128i lane, __m128i factors)
{
    const __m128i first = _mm_clmulepi64_si128(lane, factors, kiFirstHalves);
    const __m128i second = _mm_clmulepi64_si128(lane, factors, kiSecondHalves);
    return _mm_xor_si128(later, _mm_xor_si128(first, second));
}

// Each lane is named by its index at compile time, so that all of them stay in registers.
template <size_t... Lane>
__attribute__((target("pclmul"))) __m128i FoldLanes(uint32_t crc, const unsigned char* bytes, size_t steps,
                                                    std::index_sequence<Lane...>)
{
    __m128i lanes[] = {LoadLane(bytes + Lane * kuLaneBytes)...};
    // The register is added into the first four bytes, as the tables add it.
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(static_cast<int>(crc)));

    const __m128i acrossStep = Factors(koAcrossStep);
    for (size_t step = 1; step < steps; ++step)
    {
        const unsigned char* next = bytes + step * kuFoldStepBytes;
        ((lanes[Lane] = FoldInto(LoadLane(next + Lane * kuLaneBytes), lanes[Lane], acrossStep)), ...);
    }

    // The first lane is folded into the second, that into the third, and so on.
    const __m128i acrossLane = Factors(koAcrossLane);
    __m128i last = lanes[0];
    ((last = Lane == 0 ? last : FoldInto(lanes[Lane], last, acrossLane)), ...);
    return last;
}

bool CanFold()
{
    // The processor always gives the same answer, so threads that meet at the first call may each ask it: a static
    // initialised on first use would take a lock instead.
    enum class Answer : uint8_t
    {
        kNotAsked,
        kYes,
        kNo
    };
    static constinit std::atomic<Answer> s_eAnswer = Answer::kNotAsked;
    Answer answer = s_eAnswer.load(std::memory_order_relaxed);
    if (answer == Answer::kNotAsked)
    {
        answer = AskProcessor() ? Answer::kYes : Answer::kNo;
        s_eAnswer.store(answer, std::memory_order_relaxed);
    }
    return answer == Answer::kYes;
}

// The last lane stands for all the steps: the tables leave after it, from a zero register, the register that they
// would leave after the steps from crc.
__attribute__((target("pclmul"))) uint32_t AddSteps(uint32_t crc, const unsigned char* bytes, size_t steps)
{
    unsigned char last[kuLaneBytes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last),
                     FoldLanes(crc, bytes, steps, std::make_index_sequence<kuLanesPerStep>()));
    return crc32::AddBytes(0, last, kuLaneBytes);
}

} // namespace

namespace crc32
{

uint32_t AddLongRun(uint32_t crc, const unsigned char* bytes, size_t length)
{
    if (!CanFold())
        return AddBytes(crc, bytes, length);
    const size_t steps = length / kuFoldStepBytes;
    const size_t folded = steps * kuFoldStepBytes;
    return AddBytes(AddSteps(crc, bytes, steps), bytes + folded, length - folded);
}

} // namespace crc32
