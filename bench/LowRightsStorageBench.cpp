#include "Bench.h"
#include "support/ChildProcess.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <stdexcept>

namespace
{

constexpr int knWriters = 4;
constexpr int knValuesPerWriter = 50;
constexpr int knWriterRounds = 5;

// Says it is ready, waits for the go, writes its values into a section of its own and says it is done.
CHILD_ROUTINE(WriteValuesOnGo)
{
    LowRightsStorage storage(L"Bench", L"Writers", nullptr, nullptr, nullptr);
    const int count = _wtoi(arguments[3]);
    NamedEvent(arguments[0]).Set();
    if (!NamedEvent(arguments[1]).Wait())
        return;
    for (int index = 0; index < count; ++index)
        storage.SetLongValue(arguments[2], CVString::FormatString(L"Value%d", index), index);
    NamedEvent(arguments[0] + L"done").Set();
}

// Seconds from the go until each writer, started and ready before it, has written its values into one new file.
double SecondsForWriters(int writers, int valuesEach)
{
    const IsolatedCommonData common;
    const CVString go = UniqueName(L"go");
    // Manual reset, so that one signal lets every writer go.
    const win32::UniqueHandle start(::CreateEventW(nullptr, TRUE, FALSE, go));
    std::deque<NamedEvent> ready;
    std::deque<NamedEvent> done;
    std::deque<ChildProcess> children;
    for (int writer = 0; writer < writers; ++writer)
    {
        const CVString name = UniqueName(L"writer");
        ready.emplace_back(name);
        done.emplace_back(name + L"done");
        children.emplace_back(WriteValuesOnGo,
                              ChildOptions{.arguments = {name, go, name, CVString::FormatString(L"%d", valuesEach)}});
    }
    const auto answer = [](const NamedEvent& writer) {
        if (!writer.Wait())
            throw std::runtime_error("a writer did not answer");
    };
    std::ranges::for_each(ready, answer);
    const auto begun = std::chrono::steady_clock::now();
    ::SetEvent(start.Get());
    std::ranges::for_each(done, answer);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

const Row koWriters("4 processes writing 50 low-rights values each into one value file at once, times one process "
                    "writing 200 alone",
                    AtMost(2), [] {
                        double together = 1e9;
                        double alone = 1e9;
                        // In turns, best of each, as the other rows measure.
                        for (int round = 0; round < knWriterRounds; ++round)
                        {
                            together = std::min(together, SecondsForWriters(knWriters, knValuesPerWriter));
                            alone = std::min(alone, SecondsForWriters(1, knWriters * knValuesPerWriter));
                        }
                        return together / alone;
                    });

const Row koLongValue("A low-rights long value written and read back, pinning included, times one raw "
                      "WritePrivateProfileStringW and GetPrivateProfileStringW on the same file",
                      AtMost(3.5), [] {
                          const IsolatedCommonData common;
                          LowRightsStorage storage(L"Bench", L"Folder", nullptr, nullptr, nullptr);
                          storage.SetLongValue(nullptr, L"Value", 0);
                          const CVString file = storage.GetStoragePath(L"Bench.data");
                          // Each write changes the value, so that each one reaches the file.
                          long value = 0;
                          return TimesAsLong(
                              [&] {
                                  storage.SetLongValue(nullptr, L"Value", ++value);
                                  storage.GetLongValue(nullptr, L"Value", 0);
                              },
                              [&] {
                                  wchar_t text[32] = {};
                                  ::WritePrivateProfileStringW(L"Data", L"Value",
                                                               CVString::FormatString(L"%ld", ++value), file);
                                  ::GetPrivateProfileStringW(L"Data", L"Value", L"", text, 32, file);
                              });
                      });

const Row koBlob("A 64 KB low-rights blob written, pinning and replacement included, times a raw CreateFileW, "
                 "WriteFile and CloseHandle of the same size",
                 AtMost(10), [] {
                     const IsolatedCommonData common;
                     LowRightsStorage storage(L"Bench", L"Folder", nullptr, nullptr, nullptr);
                     ByteBuffer bytes;
                     bytes.resize(64 * 1024, 'b');
                     storage.SetLowRightsDataValues(L"Blob", bytes, false, nullptr, L".bin");
                     const CVString file = storage.GetStoragePath(L"Raw.bin");
                     return TimesAsLong(
                         [&] { storage.SetLowRightsDataValues(L"Blob", bytes, false, nullptr, L".bin"); },
                         [&] {
                             const HANDLE raw = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                              FILE_ATTRIBUTE_NORMAL, nullptr);
                             DWORD written = 0;
                             ::WriteFile(raw, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
                             ::CloseHandle(raw);
                         });
                 });

const Row koBlobRead("A low-rights blob read, pinning included, times one raw CreateFileW, ReadFile and CloseHandle of "
                     "the same file",
                     AtMost(10), [] {
                         const IsolatedCommonData common;
                         LowRightsStorage storage(L"Bench", L"Folder", nullptr, nullptr, nullptr);
                         const ByteBuffer bytes(std::vector<unsigned char>(256, 'b').data(), 256);
                         storage.SetLowRightsDataValues(L"blob", bytes, false, nullptr, L".bin");
                         const CVString file = storage.GetStoragePath(L"blob.bin");
                         return TimesAsLong(
                             [&] { storage.GetLowRightsDataValues(L"blob", {}, false, 0, nullptr, L".bin"); },
                             [&] {
                                 unsigned char read[512] = {};
                                 DWORD count = 0;
                                 const HANDLE handle = ::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                                 ::ReadFile(handle, read, sizeof(read), &count, nullptr);
                                 ::CloseHandle(handle);
                             });
                     });

} // namespace
