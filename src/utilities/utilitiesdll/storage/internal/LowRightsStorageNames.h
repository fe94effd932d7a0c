#pragma once

// The names that the low-rights storage shares between its files.
namespace LowRightsStorageNames
{

inline constexpr wchar_t kszDefaultSection[] = L"Data";
inline constexpr wchar_t kszDefaultExtension[] = L".data";
inline constexpr wchar_t kszSizeKeySuffix[] = L"Size";
inline constexpr wchar_t kszDriverFlagValue[] = L"VLRSVersion";
inline constexpr long klDriverFlagVersion = 2;

inline constexpr wchar_t kszProbeFile[] = L"WriteTest.data";
// Of the probe's own name, when another entry has taken the first.
inline constexpr wchar_t kszProbePrefix[] = L"WriteTest";
inline constexpr wchar_t kszProbeSection[] = L"Test";
inline constexpr wchar_t kszProbeKey[] = L"TestValue";
inline constexpr wchar_t kszDiskProbeMutex[] = L"LowRightsStorage_IsDiskReadOnly";
inline constexpr wchar_t kszRegistryProbeMutex[] = L"LowRightsStorage_IsRegistryReadOnly";

} // namespace LowRightsStorageNames
