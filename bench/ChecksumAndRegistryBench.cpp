#include "Bench.h"
#include "environment/security/User.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"

#include <algorithm>
#include <random>
#include <zlib.h>

namespace
{

// zlib's CRC and ours of that many random bytes.
double CrcTimesAsFastAsZlib(size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::ranges::generate(bytes, std::mt19937());
    const auto length = static_cast<unsigned int>(size);
    return TimesAsLong([&] { ::crc32(0, bytes.data(), length); }, [&] { Crc32::GetCrc(bytes.data(), length); });
}

const Row koCrc("Crc32 over 1 MB, times as fast as zlib", AtLeast(2), [] { return CrcTimesAsFastAsZlib(1 << 20); });

const Row koShortCrc("Crc32 over 64 bytes, times as fast as zlib", AtLeast(3), [] { return CrcTimesAsFastAsZlib(64); });

const Row koRegistry("RegistryKey::GetLongValue, times one raw query", AtMost(2.3), [] {
    const IsolatedRegistry registry;
    const CVString name = L"Copies";
    WriteRegistry(HKEY_CURRENT_USER, L"Key", name, RegDword(2));
    const RegistryKey key(MakeKey(HKEY_CURRENT_USER, L"Key").Release(), true);
    return TimesAsLong([&] { key.GetLongValue(name, 0); },
                       [&] {
                           DWORD value = 0;
                           DWORD size = sizeof(value);
                           ::RegQueryValueExW(key.GetKey(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                              &size);
                       });
});

// Below the shared key each level is opened and checked on its own, since any user may have made one of them a link.
const Row koLowIntegrityValue("A long value read through User below the shared low-integrity key, level by level, "
                              "times one raw RegOpenKeyExW of the full path and RegQueryValueExW",
                              AtMost(7), [] {
                                  const IsolatedRegistry registry;
                                  User user;
                                  user.SetUseLowIntegrityAccessibleRegistryKey(true);
                                  const CVString name = L"Copies";
                                  user.StoreUserDataLongInRegistry(L"Key", name, false, 2, true);
                                  const CVString path = user.BuildRegistryPath(L"Key", true, false);
                                  return TimesAsLong([&] { user.GetUserDataLongFromRegistry(L"Key", name, 0, true); },
                                                     [&] {
                                                         DWORD value = 0;
                                                         DWORD size = sizeof(value);
                                                         win32::UniqueKey key;
                                                         ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ,
                                                                         key.Put());
                                                         ::RegQueryValueExW(key.Get(), name, nullptr, nullptr,
                                                                            reinterpret_cast<BYTE*>(&value), &size);
                                                     });
                              });

} // namespace
