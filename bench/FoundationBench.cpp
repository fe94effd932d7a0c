#include "Bench.h"

#include "support/ImportSwap.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/SharedPtr.h"

#include <memory>
#include <string>

namespace
{

// Large enough that both sizes pay for fresh pages: the heap keeps only about 64 KB of what was freed.
constexpr int knSmallInput = 200'000;

template <class Text>
auto CopyOf(const Text& text)
{
    return [&text] {
        const Text copy = text;
        Use(&copy);
    };
}

void ShareAndRelease(int& object)
{
    const SharedPtr<int> pointer(&object, false);
    Use(&pointer);
}

CVString List(int items)
{
    ByteBuffer units;
    for (int item = 0; item < items; ++item)
        units.append(L"item,");
    return units.getAsStringValue();
}

const Row koCopy("Copying a 64-unit CVString: times as fast as std::wstring", AtLeast(3), [] {
    const std::wstring standard(64, L'x');
    const CVString ours(L'x', 64);
    return TimesAsLong(CopyOf(standard), CopyOf(ours));
});

const Row koShare("Making and releasing a SharedPtr: times as fast as std::shared_ptr", AtLeast(4), [] {
    int object = 0;
    return TimesAsLong(
        [&] {
            const std::shared_ptr<int> pointer(&object, [](int*) {});
            Use(&pointer);
        },
        [&] { ShareAndRelease(object); });
});

const Row koShareHeap("Making and releasing a SharedPtr: heap calls in 10,000", AtMost(0), [] {
    int object = 0;
    ShareAndRelease(object);
    size_t chunks = 0;
    const auto counted = SWAP_IMPORT(HeapAlloc, [&](auto... arguments) { return ++chunks, ::HeapAlloc(arguments...); });
    const Allocations allocations;
    for (int call = 0; call < 10'000; ++call)
        ShareAndRelease(object);
    return static_cast<double>(allocations.Count() + chunks);
});

const Row koAppend("ByteBuffer appends: cost of ten times the input", AtMost(15), [] {
    const ByteBuffer piece = ByteBuffer::createFromLongValue(1);
    return TenfoldCost(knSmallInput, [&](int count) {
        return Seconds([&] {
            ByteBuffer bytes;
            for (int index = 0; index < count; ++index)
                bytes.append(piece);
        });
    });
});

const Row koHex("Hexadecimal text, there and back: cost of ten times the input", AtMost(15), [] {
    return TenfoldCost(knSmallInput, [](int count) {
        ByteBuffer bytes;
        bytes.resize(count, 0xA5);
        return Seconds([&] { ByteBuffer::createFromHexBinaryString(bytes.getAsHexBinaryString()); });
    });
});

const Row koReplace("CVString::Replace: cost of ten times the input", AtMost(15), [] {
    return TenfoldCost(knSmallInput / 10, [](int count) {
        return Seconds([list = List(count)] { CVString(list).Replace(L",", L"; "); });
    });
});

const Row koTokenize("CVString::Tokenize: cost of ten times the input", AtMost(15), [] {
    return TenfoldCost(knSmallInput / 10,
                       [](int count) { return Seconds([list = List(count)] { list.Tokenize(L','); }); });
});

} // namespace
