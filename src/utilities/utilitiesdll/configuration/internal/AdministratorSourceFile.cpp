#include "utilities/utilitiesdll/configuration/internal/AdministratorSourceFile.h"

#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include <ctime>
#include <string_view>

namespace
{

constexpr wchar_t kszCopyExtension[] = L".vcache";
constexpr wchar_t kszStorageName[] = L"PrivateConfiguration";
constexpr wchar_t kszConfigurationKey[] = L"Configuration";
constexpr wchar_t kszTimeoutValue[] = L"CacheExpirationInMinutes";
constexpr long klDefaultTimeoutMinutes = 1440;
constexpr long long kllSecondsPerMinute = 60;
constexpr int kiHalfBits = 32;

long LowHalf(unsigned long long value)
{
    return static_cast<long>(static_cast<DWORD>(value));
}

long HighHalf(unsigned long long value)
{
    return static_cast<long>(static_cast<DWORD>(value >> kiHalfBits));
}

unsigned long long Join(long low, long high)
{
    return static_cast<unsigned long long>(static_cast<DWORD>(high)) << kiHalfBits | static_cast<DWORD>(low);
}

} // namespace

bool AdministratorSourceStamp::operator==(const AdministratorSourceStamp& other) const
{
    return ::CompareFileTime(&m_ftTime, &other.m_ftTime) == 0 && m_llSize == other.m_llSize;
}

bool AdministratorSourceFile::IsTimeToLook(LowRightsStorage* storage, LogonTest order, long& timeoutMinutes) const
{
    timeoutMinutes = 0;
    if (!storage)
        return true;
    const CVString section = m_oNames.m_pszSection;
    const bool newLogon = order == LogonTest::First && VorlaUtilities::DidLogonTimeChange(storage, section);
    const long long lastLook = storage->GetLong64Value(section, m_oNames.m_pszLastCheckTime, 0);
    if (newLogon || lastLook == 0)
        return true;
    timeoutMinutes = GetAdministratorSourceTimeout();
    if (timeoutMinutes == 0)
        return true;
    // In 64 bits: a timeout of years must not wrap into the past.
    if (GetCurrentTimeInSecondsSince1970() >= lastLook + timeoutMinutes * kllSecondsPerMinute)
        return true;
    return order == LogonTest::Last && VorlaUtilities::DidLogonTimeChange(storage, section);
}

void AdministratorSourceFile::NoteLook(LowRightsStorage* storage) const
{
    if (storage)
        storage->SetLong64Value(m_oNames.m_pszSection, m_oNames.m_pszLastCheckTime, GetCurrentTimeInSecondsSince1970());
}

void AdministratorSourceFile::ForgetLook(LowRightsStorage* storage) const
{
    if (storage)
        storage->DeleteValue(m_oNames.m_pszSection, m_oNames.m_pszLastCheckTime);
}

AdministratorSourceStamp AdministratorSourceFile::StampOf(const CVString& path)
{
    AdministratorSourceStamp stamp;
    if (!OperatingSystem::GetFileModifiedTime(path, &stamp.m_ftTime))
        stamp.m_ftTime = FILETIME{};
    LARGE_INTEGER size{};
    if (OperatingSystem::GetFileSize(path, &size))
        stamp.m_llSize = size.QuadPart;
    return stamp;
}

bool AdministratorSourceFile::HasContent(const CVString& path)
{
    LARGE_INTEGER size{};
    return SimpleFile::DoesFileExist(path) && OperatingSystem::GetFileSize(path, &size) && size.QuadPart != 0;
}

AdministratorSourceStamp AdministratorSourceFile::Recorded(LowRightsStorage* storage) const
{
    AdministratorSourceStamp stamp;
    if (!storage)
        return stamp;
    const wchar_t* section = m_oNames.m_pszSection;
    stamp.m_ftTime.dwLowDateTime = static_cast<DWORD>(storage->GetLongValue(section, m_oNames.m_pszTimeLow, 0));
    stamp.m_ftTime.dwHighDateTime = static_cast<DWORD>(storage->GetLongValue(section, m_oNames.m_pszTimeHigh, 0));
    stamp.m_llSize = static_cast<long long>(Join(storage->GetLongValue(section, m_oNames.m_pszSizeLow, 0),
                                                 storage->GetLongValue(section, m_oNames.m_pszSizeHigh, 0)));
    return stamp;
}

bool AdministratorSourceFile::HasRecordedTime(LowRightsStorage* storage) const
{
    const AdministratorSourceStamp stamp = Recorded(storage);
    return stamp.m_ftTime.dwLowDateTime != 0 && stamp.m_ftTime.dwHighDateTime != 0;
}

void AdministratorSourceFile::Record(LowRightsStorage* storage, const AdministratorSourceStamp& stamp) const
{
    if (!storage)
        return;
    const wchar_t* section = m_oNames.m_pszSection;
    const auto size = static_cast<unsigned long long>(stamp.m_llSize);
    storage->SetLongValue(section, m_oNames.m_pszTimeLow, static_cast<long>(stamp.m_ftTime.dwLowDateTime));
    storage->SetLongValue(section, m_oNames.m_pszTimeHigh, static_cast<long>(stamp.m_ftTime.dwHighDateTime));
    storage->SetLongValue(section, m_oNames.m_pszSizeLow, LowHalf(size));
    storage->SetLongValue(section, m_oNames.m_pszSizeHigh, HighHalf(size));
}

void AdministratorSourceFile::ForgetStamp(LowRightsStorage* storage) const
{
    if (!storage)
        return;
    for (const wchar_t* name :
         {m_oNames.m_pszTimeLow, m_oNames.m_pszTimeHigh, m_oNames.m_pszSizeLow, m_oNames.m_pszSizeHigh})
        storage->DeleteValue(m_oNames.m_pszSection, name);
}

ByteBuffer AdministratorSourceFile::LoadCopy(LowRightsStorage* storage) const
{
    if (!storage)
        return {};
    return Quietly(ByteBuffer(), [&] {
        return storage->GetEncryptedLowRightsDataValuesFromFile(m_oNames.m_pszCopy, ByteBuffer(), 0, nullptr,
                                                                kszCopyExtension);
    });
}

bool AdministratorSourceFile::StoreCopy(LowRightsStorage* storage, const ByteBuffer& bytes) const
{
    if (!storage)
        return false;
    ByteBuffer copy = bytes;
    const bool stored = Quietly(false, [&] {
        return storage->SetEncryptedLowRightsDataValuesToFile(m_oNames.m_pszCopy, copy, nullptr, kszCopyExtension);
    });
    if (!stored)
        DeleteCopy(storage);
    return stored;
}

void AdministratorSourceFile::DeleteCopy(LowRightsStorage* storage) const
{
    if (storage)
        Quietly(false, [&] { return storage->DeleteLowRightsData(m_oNames.m_pszCopy, nullptr, kszCopyExtension); });
}

ByteBuffer AdministratorSourceFile::ReadSource(const CVString& path)
{
    ByteBuffer bytes;
    SimpleFile(path, SimpleFile::CEM_AS_STORED).ReadTheFile(bytes);
    return bytes;
}

long GetAdministratorSourceTimeout()
{
    return User(HKEY_LOCAL_MACHINE, L"PrinterDriver")
        .GetUserDataLongFromRegistry(kszConfigurationKey, kszTimeoutValue, klDefaultTimeoutMinutes, true);
}

long long GetCurrentTimeInSecondsSince1970()
{
    return _time64(nullptr);
}

CVString AdministratorSourceText(const ByteBuffer& bytes)
{
    const CVString text = bytes.getAsStringValue();
    const std::wstring_view units(text.GetLpcwstr(), text.GetLength());
    const size_t end = units.find(L'\0');
    return end == std::wstring_view::npos ? text : text.Left(static_cast<int>(end));
}

std::unique_ptr<LowRightsStorage> MakeConfigurationStorage(const CVString& printerName, const CVString& folder)
{
    try
    {
        return std::make_unique<LowRightsStorage>(printerName, folder.IsEmpty() ? nullptr : folder.GetLpcwstr(),
                                                  kszStorageName, nullptr, nullptr);
    }
    catch (...)
    {
        return nullptr;
    }
}
