#include "support/Sweep.h"

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/VorlaException.h"

namespace
{

constexpr size_t kuLargestSoundAllocation = 4 * 1024 * 1024;
constexpr unsigned char kabyFlippedBits[] = {0x01, 0x40, 0x80, 0xFF};

void Parse(const ByteBuffer& damaged, const std::function<void(const ByteBuffer&)>& parse)
{
    try
    {
        parse(damaged);
    }
    catch (const VorlaException&)
    {
    }
    catch (const std::exception& exception)
    {
        ADD_FAILURE() << exception.what() << " for " << testing::PrintToString(damaged);
    }
}

} // namespace

void Sweep(const ByteBuffer& sample, const std::function<void(const ByteBuffer&)>& parse)
{
    ASSERT_NO_THROW(parse(sample));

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
