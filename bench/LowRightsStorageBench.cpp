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

} // namespace
