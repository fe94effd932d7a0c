#include "utilities/utilitiesdll/configuration/AccountIDSourceManager.h"

#include "environment/print/Printer.h"
#include "environment/security/User.h"
#include "utilities/utilitiesdll/configuration/internal/AdministratorSourceFile.h"
#include "utilities/utilitiesdll/configuration/internal/TabSeparatedSource.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr wchar_t kszSection[] = L"AccountIDSource";
constexpr wchar_t kszSourcePathValue[] = L"AccountIDSourceFile";
constexpr wchar_t kszCitrixKey[] = L"CitrixPrinterData";
constexpr wchar_t kszCitrixValue[] = L"CreatedHow";
constexpr wchar_t kszDisabled[] = L"0";
// The characters that an identifier may hold.
constexpr unsigned long long kullAllowedCharactersText = 2590;
constexpr int kiLongestIdentifier = 32;

enum Field : size_t
{
    kFieldNumber,
    kFieldIdentifier,
    kFieldEnabled,
    kFieldOrder,
    kFieldCount,
};

constexpr AdministratorSourceFile kSourceFile({
    .m_pszSection = kszSection,
    .m_pszLastCheckTime = L"AccountIDSourceLastUpdateCheckTime",
    .m_pszTimeLow = L"AccountIDSourceTimeStampLow",
    .m_pszTimeHigh = L"AccountIDSourceTimeStampHigh",
    .m_pszSizeLow = L"AccountIDSourceFileSizeLow",
    .m_pszSizeHigh = L"AccountIDSourceFileSizeHigh",
    .m_pszCopy = kszSection,
});

struct OrderedIdentifier
{
    int m_iOrder;
    CVString m_csIdentifier;
};

bool IsBlank(const CVString& text)
{
    CVString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    return trimmed.IsEmpty();
}

// A printer whose account source an administrator set on the printer itself, for all who connect to it.
bool IsSharedOrCitrixMade(Printer& printer)
{
    return printer.IsRemotePrinterConnection() ||
           printer.Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
               kszCitrixKey, kszCitrixValue) != nullptr;
}

} // namespace

AccountIDSourceManager::AccountIDSourceManager(const CVString& printerName) : m_csPrinterName(printerName) {}

AccountIDSourceManager::AccountIDSourceManager(AccountIDSourceManager& other)
    : m_vAccountIDs(other.m_vAccountIDs), m_bChanged(other.m_bChanged), m_csPrinterName(other.m_csPrinterName),
      m_pStorage(std::move(other.m_pStorage))
{
}

AccountIDSourceManager& AccountIDSourceManager::operator=(AccountIDSourceManager& other)
{
    if (this == &other)
        return *this;
    m_vAccountIDs = other.m_vAccountIDs;
    m_bChanged = other.m_bChanged;
    m_csPrinterName = other.m_csPrinterName;
    m_pStorage = std::move(other.m_pStorage);
    return *this;
}

AccountIDSourceManager::~AccountIDSourceManager() = default;

std::vector<CVString> AccountIDSourceManager::GetAccountIDs(const CVString& sourcePath)
{
    m_vAccountIDs.clear();
    m_bChanged = false;
    LowRightsStorage* storage = GetLowRightsStoragePtr();
    CVString remembered;
    const bool newPath = GetAccountIDFileName(remembered, true) && _wcsicmp(remembered, sourcePath) != 0;
    long timeout = 0;
    if (newPath)
    {
        SaveAccountIDFileName(storage, sourcePath, false);
        // The stamp was the earlier file's: were this read to fail, the next must not take the earlier list.
        kSourceFile.ForgetStamp(storage);
    }
    if (!newPath && !IsTimeToCheckForNewConfigurationFile(storage, timeout))
    {
        m_vAccountIDs = ReadVectorFromCacheOrRegistry();
    }
    else
    {
        kSourceFile.NoteLook(storage);
        if (AdministratorSourceFile::HasContent(sourcePath))
        {
            const auto useCopy = [&] {
                m_vAccountIDs = ReadVectorFromCacheOrRegistry();
                return !m_vAccountIDs.empty();
            };
            const auto take = [&](const ByteBuffer& bytes) {
                m_vAccountIDs.clear();
                m_bChanged = true;
                ReadIdentifiers(AdministratorSourceText(bytes));
                WriteVectorToCache(storage);
            };
            // Another file may have the same stamp as the one last read.
            kSourceFile.Refresh(storage, sourcePath, newPath, useCopy, take);
        }
    }
    if (m_vAccountIDs.empty())
        HandleNoCustomAccountIDFile(storage, true);
    return m_vAccountIDs;
}

void AccountIDSourceManager::ReadIdentifiers(const CVString& text)
{
    TabSeparatedNumbers numbers;
    std::vector<OrderedIdentifier> accepted;
    for (const std::vector<CVString>& fields : ReadTabSeparatedLines(text, kFieldCount))
    {
        // A line that is dropped later still uses up its number.
        if (!numbers.Take(ReadRoundedNumber(fields[kFieldNumber])))
            continue;
        const CVString& identifier = fields[kFieldIdentifier];
        const int order = ReadRoundedNumber(WithoutLineBreaks(fields[kFieldOrder]));
        if (fields[kFieldEnabled] != kszDisabled && Validate(identifier))
            accepted.push_back({order, identifier});
    }
    std::stable_sort(
        accepted.begin(), accepted.end(),
        [](const OrderedIdentifier& left, const OrderedIdentifier& right) { return left.m_iOrder < right.m_iOrder; });
    for (const OrderedIdentifier& entry : accepted)
        if (std::find(m_vAccountIDs.begin(), m_vAccountIDs.end(), entry.m_csIdentifier) == m_vAccountIDs.end())
            m_vAccountIDs.push_back(entry.m_csIdentifier);
}

bool AccountIDSourceManager::HasAccountID() const
{
    return !m_vAccountIDs.empty();
}

bool AccountIDSourceManager::HasAccountIDChanged()
{
    return m_bChanged;
}

bool AccountIDSourceManager::Validate(CVString identifier)
{
    const int length = identifier.GetLength();
    if (length < 1 || length > kiLongestIdentifier)
        return false;
    const CVString allowed = TextResourceLoader::LoadStringW(kullAllowedCharactersText);
    const std::wstring_view allowedUnits(allowed.GetLpcwstr(), allowed.GetLength());
    const std::wstring_view units(identifier.GetLpcwstr(), length);
    return std::all_of(units.begin(), units.end(),
                       [&](wchar_t unit) { return allowedUnits.find(unit) != std::wstring_view::npos; });
}

void AccountIDSourceManager::WriteVectorToCache(LowRightsStorage* storage)
{
    if (m_vAccountIDs.empty())
        return;
    ByteBuffer cache;
    for (const CVString& identifier : m_vAccountIDs)
    {
        cache.append(identifier);
        cache.appendNullChar();
    }
    cache.appendNullChar();
    kSourceFile.StoreCopy(storage, cache);
}

std::vector<CVString> AccountIDSourceManager::ReadVectorFromCacheOrRegistry()
{
    m_vAccountIDs.clear();
    const ByteBuffer cache = kSourceFile.LoadCopy(GetLowRightsStoragePtr());
    const CVString units = cache.getAsStringValue();
    const std::wstring_view text(units.GetLpcwstr(), units.GetLength());
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = std::min(text.find(L'\0', start), text.size());
        if (end == start)
            break;
        m_vAccountIDs.emplace_back(text.data() + start, static_cast<int>(end - start));
        start = end + 1;
    }
    return m_vAccountIDs;
}

bool AccountIDSourceManager::IsTimeToCheckForNewConfigurationFile(LowRightsStorage* storage, long& timeout)
{
    return kSourceFile.IsTimeToLook(storage, AdministratorSourceFile::LogonTest::First, timeout);
}

long AccountIDSourceManager::GetConfigurationTimeoutFromRegistry()
{
    return GetAdministratorSourceTimeout();
}

bool AccountIDSourceManager::GetAccountIDFileName(CVString& path, bool localOnly)
{
    path.Empty();
    if (!localOnly)
    {
        const bool found = Quietly(false, [&] {
            Printer printer(m_csPrinterName, false);
            if (!printer.IsValidHandle() || !IsSharedOrCitrixMade(printer))
                return false;
            path = printer.GetPrinterDataString(Printer::kszDriverDataKey, kszSourcePathValue);
            return !IsBlank(path);
        });
        if (found)
            return true;
        path.Empty();
    }
    LowRightsStorage* storage = GetLowRightsStoragePtr();
    if (!storage)
        return false;
    return Quietly(false, [&] {
        path = storage->GetStringValue(kszSection, kszSourcePathValue, path);
        return true;
    });
}

bool AccountIDSourceManager::SaveAccountIDFileName(LowRightsStorage* storage, const CVString& path, bool printerOnly)
{
    bool saved = false;
    if (!printerOnly && storage)
        saved = Quietly(false, [&] { return storage->SetStringValue(kszSection, kszSourcePathValue, path); });
    Quietly(false, [&] {
        Printer printer(m_csPrinterName, false);
        if (!printer.IsValidHandle() || IsSharedOrCitrixMade(printer) || !User().IsThreadRunningAsAdmin())
            return false;
        Printer administered(m_csPrinterName, true);
        if (!administered.IsValidHandle())
            return false;
        saved = administered.SetPrinterDataString(kszSourcePathValue, path);
        return saved;
    });
    return saved;
}

void AccountIDSourceManager::HandleNoCustomAccountIDFile(LowRightsStorage* storage, bool forgetFileName)
{
    if (!storage)
        return;
    if (forgetFileName)
    {
        SaveAccountIDFileName(storage, CVString(), true);
        kSourceFile.DeleteCopy(storage);
    }
    kSourceFile.ForgetStamp(storage);
    storage->DeleteValue(kszSection, kszSourcePathValue);
}

void AccountIDSourceManager::HandleNoCustomAccountIDFile(bool /*unused*/)
{
    HandleNoCustomAccountIDFile(GetLowRightsStoragePtr(), true);
}

LowRightsStorage* AccountIDSourceManager::GetLowRightsStoragePtr()
{
    if (!m_pStorage && !m_csPrinterName.IsEmpty())
        m_pStorage = MakeConfigurationStorage(m_csPrinterName, CVString());
    return m_pStorage.get();
}

long long AccountIDSourceManager::GetCurrentTimeInSeconds()
{
    return GetCurrentTimeInSecondsSince1970();
}
