#include "Bench.h"
#include "support/IsolatedCommonData.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

namespace
{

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
