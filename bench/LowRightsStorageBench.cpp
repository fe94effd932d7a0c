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

} // namespace
