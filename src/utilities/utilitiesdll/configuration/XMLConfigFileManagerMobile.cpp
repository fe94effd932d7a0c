// The mobile edition's road: one policy for the driver, whatever the model or queue, kept in low-rights storage.

#include "utilities/utilitiesdll/configuration/XMLConfigFileManager.h"

#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <optional>

namespace
{

// The name that the mobile edition's entries of a policy match, as both model and queue.
constexpr wchar_t kszMobileDriver[] = L"Vorla Peregrix Driver";
constexpr wchar_t kszStorageName[] = L"GrxConfiguration";
constexpr wchar_t kszBlobName[] = L"GrxConfigFile";
constexpr wchar_t kszBlobExtension[] = L".vcache";
constexpr wchar_t kszStampLowValue[] = L"GrxConfigTimeStampLow";
constexpr wchar_t kszStampHighValue[] = L"GrxConfigTimeStampHigh";

using Source = DefaultsConfigurationManager::CommonDefaultsSource;

class MobileStore
{
public:
    explicit MobileStore(LowRightsStorage& storage) : m_oStorage(storage) {}

    FILETIME Stamp()
    {
        return {static_cast<DWORD>(m_oStorage.GetLongValue(nullptr, kszStampLowValue, 0)),
                static_cast<DWORD>(m_oStorage.GetLongValue(nullptr, kszStampHighValue, 0))};
    }
    void SetStamp(const FILETIME& time)
    {
        m_oStorage.SetLongValue(nullptr, kszStampLowValue, static_cast<long>(time.dwLowDateTime));
        m_oStorage.SetLongValue(nullptr, kszStampHighValue, static_cast<long>(time.dwHighDateTime));
    }
    void DropStamp()
    {
        m_oStorage.DeleteValue(nullptr, kszStampLowValue);
        m_oStorage.DeleteValue(nullptr, kszStampHighValue);
    }

    ByteBuffer Policy()
    {
        return m_oStorage.GetEncryptedLowRightsDataValuesFromFile(kszBlobName, ByteBuffer(), 0, nullptr,
                                                                  kszBlobExtension);
    }
    // Whether the policy kept is now the one given.
    bool SetPolicy(const ByteBuffer& policy)
    {
        if (policy.empty())
        {
            m_oStorage.DeleteLowRightsData(kszBlobName, nullptr, kszBlobExtension);
            return !m_oStorage.DoesLowRightsDataExist(nullptr, CVString(kszBlobName) + kszBlobExtension);
        }
        ByteBuffer copy = policy;
        return m_oStorage.SetEncryptedLowRightsDataValuesToFile(kszBlobName, copy, nullptr, kszBlobExtension);
    }
    void Forget()
    {
        m_oStorage.DeleteLowRightsData(kszBlobName, nullptr, kszBlobExtension);
        m_oStorage.DeleteLowRightsStorage();
    }

private:
    LowRightsStorage& m_oStorage;
};

} // namespace

DefaultsConfigurationManager::CommonDefaultsSource XMLConfigFileManager::GetGrxConfigData(ByteBuffer& output,
                                                                                          const CVString& queueName)
{
    output.clear();
    std::unique_ptr<LowRightsStorage> storage;
    try
    {
        storage = std::make_unique<LowRightsStorage>(m_csPrinterName, nullptr, kszStorageName, nullptr, nullptr);
    }
    catch (...)
    {
        return DefaultsConfigurationManager::NoCommonDefaults;
    }
    MobileStore store(*storage);

    DefaultsConfigurationManager defaults;
    ByteBuffer file;
    const Source source = defaults.GetCommonFeatureDefaults(queueName, file, true);
    if (source == DefaultsConfigurationManager::NoCommonDefaults ||
        source == DefaultsConfigurationManager::CommonDefaultsFileRemoved)
    {
        store.Forget();
        return DefaultsConfigurationManager::NoCommonDefaults;
    }

    const FILETIME fileTime = TimeOfTheBytes(defaults, queueName);
    const FILETIME stamp = store.Stamp();
    if (::CompareFileTime(&fileTime, &stamp) <= 0)
    {
        output = store.Policy();
        return output.empty() ? DefaultsConfigurationManager::NoCommonDefaults
                              : DefaultsConfigurationManager::CommonDefaultsFromCache;
    }

    if (!ParseConfigurationFile(file, output, kszMobileDriver, kszMobileDriver))
    {
        store.Forget();
        return DefaultsConfigurationManager::NoCommonDefaults;
    }
    // The stamp is set again only once the policy it stands for is kept.
    store.DropStamp();
    const std::optional<ByteBuffer> previous =
        Quietly(std::optional<ByteBuffer>(), [&] { return std::optional<ByteBuffer>(store.Policy()); });
    if (!previous)
        return DefaultsConfigurationManager::CommonDefaultsFromCache;
    if (!previous->empty() && *previous == output)
    {
        store.SetStamp(fileTime);
        return DefaultsConfigurationManager::CommonDefaultsFromCache;
    }
    bool kept = false;
    bool failed = false;
    try
    {
        kept = store.SetPolicy(output);
    }
    catch (...)
    {
        failed = true;
    }
    if (kept)
        store.SetStamp(fileTime);
    return output.empty() && !failed ? DefaultsConfigurationManager::NoCommonDefaults
                                     : DefaultsConfigurationManager::CommonDefaultsFromFile;
}
