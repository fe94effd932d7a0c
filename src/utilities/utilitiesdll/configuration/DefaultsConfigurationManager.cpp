#include "utilities/utilitiesdll/configuration/DefaultsConfigurationManager.h"

#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/configuration/internal/AdministratorSourceFile.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include <string_view>

namespace
{

constexpr wchar_t kszSection[] = L"PrivateConfiguration";
constexpr wchar_t kszConfigurationKey[] = L"Configuration";
constexpr wchar_t kszRepositoryValue[] = L"RepositoryUNCPath";
constexpr wchar_t kszLastRepositoryValue[] = L"LastRepositoryUNCPath";
constexpr wchar_t kszCommonFileName[] = L"CommonConfiguration.xml";
constexpr wchar_t kszUpdateAvailableValue[] = L"UpdateAvailable";
constexpr wchar_t kszResetTimeLowValue[] = L"TimeStampLow";
constexpr wchar_t kszResetTimeHighValue[] = L"TimeStampHigh";
constexpr long klNeverAsked = -1;
constexpr long klTakenUp = 0;
constexpr long klWaiting = 1;

constexpr AdministratorSourceFile kCommonFile({
    .m_pszSection = kszSection,
    .m_pszLastCheckTime = L"LastFileUpdateCheckTime",
    .m_pszTimeLow = L"CommonConfigTimeStampLow",
    .m_pszTimeHigh = L"CommonConfigTimeStampHigh",
    .m_pszSizeLow = L"FileSizeLow",
    .m_pszSizeHigh = L"FileSizeHigh",
    .m_pszCopy = L"CommonConfigFile",
});

// The extensions of the full-feature-set files, from the most particular.
constexpr const wchar_t* kaszFullFeatureSetExtensions[] = {L".que", L".mdl", L".fam"};

bool IsPathSeparator(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

// A name that could lead out of the repository: a drive, a stream or a parent folder.
bool LeavesTheFolder(const CVString& name)
{
    const std::wstring_view units(name.GetLpcwstr(), name.GetLength());
    if (units.find(L':') != std::wstring_view::npos)
        return true;
    size_t start = 0;
    while (start <= units.size())
    {
        size_t end = start;
        while (end < units.size() && !IsPathSeparator(units[end]))
            ++end;
        if (units.substr(start, end - start) == L"..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

DefaultsConfigurationManager::DefaultsConfigurationManager() = default;

DefaultsConfigurationManager::DefaultsConfigurationManager(DefaultsConfigurationManager& other)
    : m_pCommonStorage(std::move(other.m_pCommonStorage)), m_pPerPrinterStorage(std::move(other.m_pPerPrinterStorage))
{
}

DefaultsConfigurationManager& DefaultsConfigurationManager::operator=(DefaultsConfigurationManager& other)
{
    if (this == &other)
        return *this;
    m_pPerPrinterStorage.reset();
    m_pCommonStorage.reset();
    m_pCommonStorage = std::move(other.m_pCommonStorage);
    m_pPerPrinterStorage = std::move(other.m_pPerPrinterStorage);
    return *this;
}

DefaultsConfigurationManager::~DefaultsConfigurationManager()
{
    m_pPerPrinterStorage.reset();
    m_pCommonStorage.reset();
}

CVString DefaultsConfigurationManager::GetConfigurationFilePathFromRegistry()
{
    const CVString path = User(HKEY_LOCAL_MACHINE, L"PrinterDriver")
                              .GetUserDataStringFromRegistry(kszConfigurationKey, kszRepositoryValue, L"", true);
    return VorlaUtilities::ResolveEnvironmentVariables(path);
}

long DefaultsConfigurationManager::GetConfigurationTimeoutFromRegistry()
{
    return GetAdministratorSourceTimeout();
}

long long DefaultsConfigurationManager::GetCurrentTimeInSeconds()
{
    return GetCurrentTimeInSecondsSince1970();
}

LowRightsStorage* DefaultsConfigurationManager::GetCommonLowRightsStoragePtr(const CVString& printerName)
{
    if (!m_pCommonStorage && !printerName.IsEmpty())
        m_pCommonStorage = MakeConfigurationStorage(printerName, CVString());
    return m_pCommonStorage.get();
}

LowRightsStorage* DefaultsConfigurationManager::GetPerPrinterLowRightsStoragePtr(const CVString& printerName)
{
    if (!m_pPerPrinterStorage && !printerName.IsEmpty())
        m_pPerPrinterStorage = MakeConfigurationStorage(
            printerName, VorlaUtilities::ConvertPrinterNameToFilenameCompatible(printerName, INVALID_HANDLE_VALUE));
    return m_pPerPrinterStorage.get();
}

CVString DefaultsConfigurationManager::ConfigFilePath()
{
    const CVString repository = GetConfigurationFilePathFromRegistry();
    return repository.IsEmpty() ? CVString() : repository + L'\\' + kszCommonFileName;
}

bool DefaultsConfigurationManager::GetConfigFileModifiedTime(FILETIME& time)
{
    const CVString path = ConfigFilePath();
    FILETIME found{};
    if (path.IsEmpty() || !SimpleFile::DoesFileExist(path) || !OperatingSystem::GetFileModifiedTime(path, &found))
        return false;
    time = found;
    return true;
}

bool DefaultsConfigurationManager::GetCopiedConfigFileModifiedTime(const CVString& printerName, FILETIME& time)
{
    LowRightsStorage* storage = GetCommonLowRightsStoragePtr(printerName);
    if (!kCommonFile.HasRecordedTime(storage))
        return false;
    time = kCommonFile.Recorded(storage).m_ftTime;
    return true;
}

bool DefaultsConfigurationManager::GetConfigFileSize(LARGE_INTEGER& size)
{
    const CVString path = ConfigFilePath();
    LARGE_INTEGER found{};
    if (path.IsEmpty() || !SimpleFile::DoesFileExist(path) || !OperatingSystem::GetFileSize(path, &found))
        return false;
    size = found;
    return true;
}

bool DefaultsConfigurationManager::IsTimeToCheckForNewConfigurationFile(LowRightsStorage* storage)
{
    long timeout = 0;
    return kCommonFile.IsTimeToLook(storage, AdministratorSourceFile::LogonTest::Last, timeout);
}

bool DefaultsConfigurationManager::DidPreConfigPathChange(LowRightsStorage* storage, const CVString& path)
{
    if (!storage || storage->GetStringValue(kszSection, kszLastRepositoryValue, L"") == path)
        return false;
    storage->SetStringValue(kszSection, kszLastRepositoryValue, path);
    return true;
}

bool DefaultsConfigurationManager::VerifyXMLDataHasChanged(LowRightsStorage* storage, bool record)
{
    if (!storage)
        return true;
    const AdministratorSourceStamp current = AdministratorSourceFile::StampOf(ConfigFilePath());
    if (kCommonFile.Recorded(storage) == current)
        return false;
    if (record)
        kCommonFile.Record(storage, current);
    return true;
}

bool DefaultsConfigurationManager::HandleNoXMLConfigurationFile(LowRightsStorage* storage)
{
    if (!storage)
        return false;
    const bool hadFile = kCommonFile.HasRecordedTime(storage);
    kCommonFile.NoteLook(storage);
    kCommonFile.DeleteCopy(storage);
    kCommonFile.ForgetStamp(storage);
    return hadFile;
}

DefaultsConfigurationManager::CommonDefaultsSource DefaultsConfigurationManager::GetCommonFeatureDefaults(
    const CVString& printerName, ByteBuffer& bytes, bool checkForNewFile)
{
    bytes.clear();
    const CVString repository = GetConfigurationFilePathFromRegistry();
    LowRightsStorage* storage = GetCommonLowRightsStoragePtr(printerName);
    // The new repository is recorded only by a call that looked at it, so a call that serves the copy, or whose
    // read fails, leaves the change for the next look.
    const bool repositoryChanged =
        storage && storage->GetStringValue(kszSection, kszLastRepositoryValue, L"") != repository;
    if (!checkForNewFile || (!IsTimeToCheckForNewConfigurationFile(storage) && !repositoryChanged))
    {
        bytes = kCommonFile.LoadCopy(storage);
        if (!bytes.empty())
            return CommonDefaultsFromCache;
        if (repository.IsEmpty())
            return NoCommonDefaults;
    }

    const CVString path = repository + L'\\' + kszCommonFileName;
    if (repository.IsEmpty() || !SimpleFile::DoesFileExist(path))
    {
        DidPreConfigPathChange(storage, repository);
        return HandleNoXMLConfigurationFile(storage) ? CommonDefaultsFileRemoved : NoCommonDefaults;
    }
    kCommonFile.NoteLook(storage);
    // Another repository's file is read even when its stamp equals the one recorded for the earlier file.
    const CommonDefaultsSource source = ReadCommonFile(storage, path, bytes, repositoryChanged);
    DidPreConfigPathChange(storage, repository);
    return source;
}

DefaultsConfigurationManager::CommonDefaultsSource DefaultsConfigurationManager::ReadCommonFile(
    LowRightsStorage* storage, const CVString& path, ByteBuffer& bytes, bool mustRead)
{
    const auto useCopy = [&] {
        bytes = kCommonFile.LoadCopy(storage);
        // A lost or damaged copy is no reason to go without the file that is there.
        return !bytes.empty() || !AdministratorSourceFile::HasContent(path);
    };
    const auto take = [&](ByteBuffer read) {
        bytes = std::move(read);
        kCommonFile.StoreCopy(storage, bytes);
    };
    if (kCommonFile.Refresh(storage, path, mustRead, useCopy, take))
        return CommonDefaultsFromFile;
    return bytes.empty() ? NoCommonDefaults : CommonDefaultsFromCache;
}

bool DefaultsConfigurationManager::IsNewCommonConfigurationDataAvailable(const CVString& printerName, bool& fileRemoved)
{
    fileRemoved = false;
    LowRightsStorage* perPrinter = GetPerPrinterLowRightsStoragePtr(printerName);
    const long flag =
        perPrinter ? perPrinter->GetLongValue(kszSection, kszUpdateAvailableValue, klNeverAsked) : klNeverAsked;
    if (flag == klWaiting)
        return true;

    const auto raise = [&] {
        if (perPrinter)
            perPrinter->SetLongValue(kszSection, kszUpdateAvailableValue, klWaiting);
        return true;
    };
    ByteBuffer scratch;
    switch (GetCommonFeatureDefaults(printerName, scratch, true))
    {
    case NoCommonDefaults:
        return false;
    case CommonDefaultsFileRemoved:
        fileRemoved = true;
        return raise();
    // The read just now has used up the change that the checks below look for.
    case CommonDefaultsFromFile:
        return raise();
    case CommonDefaultsFromCache:
        break;
    }
    if (flag == klNeverAsked)
        return raise();

    LowRightsStorage* common = GetCommonLowRightsStoragePtr(printerName);
    const bool changed = IsTimeToCheckForNewConfigurationFile(common) &&
                         (VerifyXMLDataHasChanged(common, false) ||
                          DidPreConfigPathChange(common, GetConfigurationFilePathFromRegistry()));
    return changed && raise();
}

void DefaultsConfigurationManager::ResetCommonConfigurationDataAvailableFlag(const CVString& printerName)
{
    LowRightsStorage* perPrinter = GetPerPrinterLowRightsStoragePtr(printerName);
    if (!perPrinter)
        return;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    perPrinter->SetLongValue(kszSection, kszUpdateAvailableValue, klTakenUp);
    perPrinter->SetLongValue(kszSection, kszResetTimeLowValue, static_cast<long>(now.dwLowDateTime));
    perPrinter->SetLongValue(kszSection, kszResetTimeHighValue, static_cast<long>(now.dwHighDateTime));
}

bool DefaultsConfigurationManager::GetFullFeatureSetDefaults(CVString& familyName, CVString& modelName,
                                                             CVString& queueName, ByteBuffer& bytes)
{
    const CVString repository = GetConfigurationFilePathFromRegistry();
    if (repository.IsEmpty())
        return false;
    const CVString* const names[] = {&queueName, &modelName, &familyName};
    for (size_t i = 0; i < std::size(names); ++i)
    {
        const CVString& name = *names[i];
        // Only the queue is tried without a name.
        if (i > 0 && name.IsEmpty())
            return false;
        const CVString path = repository + L'\\' + name + kaszFullFeatureSetExtensions[i];
        if (LeavesTheFolder(name) || !SimpleFile::DoesFileExist(path))
            continue;
        bytes = AdministratorSourceFile::ReadSource(path);
        return true;
    }
    return false;
}
