#include "utilities/utilitiesdll/configuration/CustomMediaTypesSourceManager.h"

#include "utilities/utilitiesdll/configuration/internal/AdministratorSourceFile.h"
#include "utilities/utilitiesdll/configuration/internal/TabSeparatedSource.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace
{

constexpr wchar_t kszSection[] = L"CustomMediaTypesSource";
constexpr wchar_t kszSourcePathValue[] = L"CustomMediaTypesSourceFile";
constexpr wchar_t kszKeyFormat[] = L"custom-media-type-%d";
constexpr wchar_t kszHidden[] = L"0";
constexpr int kiEndMark = -1;

enum Field : size_t
{
    kFieldId,
    kFieldName,
    kFieldOrder = 4,
    kFieldVisible,
    kFieldCount,
};

constexpr AdministratorSourceFile kSourceFile({
    .m_pszSection = kszSection,
    .m_pszLastCheckTime = L"CustomMediaTypesSourceLastUpdateCheckTime",
    .m_pszTimeLow = L"CustomMediaTypesSourceTimeStampLow",
    .m_pszTimeHigh = L"CustomMediaTypesSourceTimeStampHigh",
    .m_pszSizeLow = L"CustomMediaTypesSourceFileSizeLow",
    .m_pszSizeHigh = L"CustomMediaTypesSourceFileSizeHigh",
    .m_pszCopy = kszSection,
});

std::wstring_view Units(const CVString& text)
{
    return {text.GetLpcwstr(), static_cast<size_t>(text.GetLength())};
}

bool Precedes(const _CustomMediaType& left, const _CustomMediaType& right)
{
    if (left.m_iOrder != right.m_iOrder)
        return left.m_iOrder < right.m_iOrder;
    return Units(left.m_csName) < Units(right.m_csName);
}

void AppendText(ByteBuffer& out, const CVString& text)
{
    out.append(text);
    out.appendNullChar();
}

void AppendEntry(ByteBuffer& out, int id, const CVString& name, bool visible, int order, const CVString& key)
{
    out.append(ByteBuffer::createFromIntValue(id));
    AppendText(out, name);
    out.appendByte(visible ? 1 : 0);
    out.append(ByteBuffer::createFromIntValue(order));
    AppendText(out, key);
}

// A text up to its 0 unit; nothing when the bytes end first.
std::optional<CVString> WalkToText(unsigned char*& cursor, unsigned int& remaining)
{
    for (unsigned int offset = 0; offset + sizeof(wchar_t) <= remaining; offset += sizeof(wchar_t))
    {
        if (cursor[offset] != 0 || cursor[offset + 1] != 0)
            continue;
        CVString text(reinterpret_cast<const wchar_t*>(cursor), static_cast<int>(offset / sizeof(wchar_t)));
        cursor += offset + sizeof(wchar_t);
        remaining -= offset + static_cast<unsigned int>(sizeof(wchar_t));
        return text;
    }
    return std::nullopt;
}

// One entry of the cache; nothing when it would run past the end.
std::optional<_CustomMediaType> WalkToEntry(unsigned char*& cursor, unsigned int& remaining)
{
    constexpr unsigned int kuIdBytes = sizeof(int);
    if (remaining < kuIdBytes)
        return std::nullopt;
    _CustomMediaType type;
    type.m_iId = ByteBuffer::WalkBufferToGetInt(cursor, remaining);
    auto name = WalkToText(cursor, remaining);
    if (!name || remaining < sizeof(unsigned char) + sizeof(int))
        return std::nullopt;
    type.m_csName = *name;
    type.m_bVisible = ByteBuffer::WalkBufferToGetByte(cursor, remaining) != 0;
    type.m_iOrder = ByteBuffer::WalkBufferToGetInt(cursor, remaining);
    auto key = WalkToText(cursor, remaining);
    if (!key)
        return std::nullopt;
    type.m_csKey = *key;
    return type;
}

} // namespace

CustomMediaTypesSourceManager::CustomMediaTypesSourceManager(const CVString& printerName, const CVString& sourcePath,
                                                             bool force)
    : m_csPrinterName(printerName)
{
    ParseSource(sourcePath, force);
}

CustomMediaTypesSourceManager::CustomMediaTypesSourceManager(CustomMediaTypesSourceManager& other)
    : m_vAllTypes(other.m_vAllTypes), m_vVisibleTypes(other.m_vVisibleTypes), m_bTypesChanged(other.m_bTypesChanged),
      m_csPrinterName(other.m_csPrinterName), m_pStorage(std::move(other.m_pStorage))
{
}

CustomMediaTypesSourceManager& CustomMediaTypesSourceManager::operator=(CustomMediaTypesSourceManager& other)
{
    if (this == &other)
        return *this;
    m_vAllTypes = other.m_vAllTypes;
    m_vVisibleTypes = other.m_vVisibleTypes;
    m_bTypesChanged = other.m_bTypesChanged;
    m_csPrinterName = other.m_csPrinterName;
    m_pStorage = std::move(other.m_pStorage);
    return *this;
}

CustomMediaTypesSourceManager::~CustomMediaTypesSourceManager() = default;

bool CustomMediaTypesSourceManager::HasCustomMediaTypes() const
{
    return !m_vAllTypes.empty();
}

bool CustomMediaTypesSourceManager::HasCustomMediaTypesVisible() const
{
    return !m_vVisibleTypes.empty();
}

int CustomMediaTypesSourceManager::GetNumberOfCustomTypes()
{
    return static_cast<int>(m_vAllTypes.size());
}

int CustomMediaTypesSourceManager::GetNumberOfCustomTypesVisible()
{
    return static_cast<int>(m_vVisibleTypes.size());
}

std::vector<_CustomMediaType> CustomMediaTypesSourceManager::GetCustomMediaTypes() const
{
    return m_vAllTypes;
}

std::vector<_CustomMediaType> CustomMediaTypesSourceManager::GetCustomMediaTypesVisible() const
{
    return m_vVisibleTypes;
}

bool CustomMediaTypesSourceManager::HasCustomMediaTypesChanged()
{
    return m_bTypesChanged;
}

void CustomMediaTypesSourceManager::Sort()
{
    std::sort(m_vAllTypes.begin(), m_vAllTypes.end(), Precedes);
    std::sort(m_vVisibleTypes.begin(), m_vVisibleTypes.end(), Precedes);
}

void CustomMediaTypesSourceManager::ParseSource(const CVString& path, bool force)
{
    if (path.IsEmpty())
        return;
    LowRightsStorage* storage = GetLowRightsStoragePtr();
    // The cache is the user's, for every printer: a list read from another file is not this file's.
    const bool newPath = storage && _wcsicmp(storage->GetStringValue(kszSection, kszSourcePathValue, L""), path) != 0;
    if (!force && !newPath && !IsTimeToCheckForNewConfigurationFile(storage))
    {
        ReadVectorFromCache(storage);
        return;
    }
    kSourceFile.NoteLook(storage);
    if (!AdministratorSourceFile::HasContent(path))
    {
        HandleNoCustomMediaFile(storage);
        return;
    }
    const auto useCopy = [&] { return ReadVectorFromCache(storage); };
    const auto take = [&](const ByteBuffer& bytes) {
        m_vAllTypes.clear();
        m_vVisibleTypes.clear();
        m_bTypesChanged = true;
        ReadTypes(AdministratorSourceText(bytes));
        Sort();
        WriteVectorToCache(storage);
        if (storage)
            storage->SetStringValue(kszSection, kszSourcePathValue, path);
    };
    kSourceFile.Refresh(storage, path, force || newPath, useCopy, take);
}

void CustomMediaTypesSourceManager::ReadTypes(const CVString& text)
{
    TabSeparatedNumbers ids;
    for (const std::vector<CVString>& fields : ReadTabSeparatedLines(text, kFieldCount))
    {
        const int id = ReadRoundedNumber(fields[kFieldId]);
        if (!ids.Take(id))
            continue;
        _CustomMediaType type;
        type.m_iId = id;
        type.m_csName = fields[kFieldName];
        type.m_iOrder = ReadRoundedNumber(fields[kFieldOrder]);
        type.m_bVisible = WithoutLineBreaks(fields[kFieldVisible]) != kszHidden;
        type.m_csKey.Format(kszKeyFormat, id);
        m_vAllTypes.push_back(type);
        if (type.m_bVisible)
            m_vVisibleTypes.push_back(type);
    }
}

void CustomMediaTypesSourceManager::WriteVectorToCache(LowRightsStorage* storage)
{
    if (!storage)
        return;
    // Written also for an empty list, so that types the file no longer holds do not come back from the cache.
    ByteBuffer cache;
    for (const _CustomMediaType& type : m_vAllTypes)
        AppendEntry(cache, type.m_iId, type.m_csName, type.m_bVisible, type.m_iOrder, type.m_csKey);
    AppendEntry(cache, kiEndMark, CVString(), false, kiEndMark, CVString());
    kSourceFile.StoreCopy(storage, cache);
}

bool CustomMediaTypesSourceManager::ReadVectorFromCache(LowRightsStorage* storage)
{
    m_vAllTypes.clear();
    m_vVisibleTypes.clear();
    const ByteBuffer cache = kSourceFile.LoadCopy(storage);
    auto [cursor, remaining] = cache.StartWalk();
    for (;;)
    {
        const std::optional<_CustomMediaType> type = WalkToEntry(cursor, remaining);
        if (!type.has_value())
            return false;
        const _CustomMediaType& entry = *type;
        if (entry.m_iId == kiEndMark)
            return true;
        m_vAllTypes.push_back(entry);
        if (entry.m_bVisible)
            m_vVisibleTypes.push_back(entry);
    }
}

bool CustomMediaTypesSourceManager::IsTimeToCheckForNewConfigurationFile(LowRightsStorage* storage)
{
    long timeout = 0;
    return kSourceFile.IsTimeToLook(storage, AdministratorSourceFile::LogonTest::Last, timeout);
}

long CustomMediaTypesSourceManager::GetConfigurationTimeoutFromRegistry()
{
    return GetAdministratorSourceTimeout();
}

void CustomMediaTypesSourceManager::HandleNoCustomMediaFile(LowRightsStorage* storage)
{
    if (!storage)
        return;
    kSourceFile.ForgetStamp(storage);
    kSourceFile.DeleteCopy(storage);
    storage->DeleteValue(kszSection, kszSourcePathValue);
}

LowRightsStorage* CustomMediaTypesSourceManager::GetLowRightsStoragePtr()
{
    if (!m_pStorage && !m_csPrinterName.IsEmpty())
        m_pStorage = MakeConfigurationStorage(m_csPrinterName, CVString());
    return m_pStorage.get();
}

long long CustomMediaTypesSourceManager::GetCurrentTimeInSeconds()
{
    return GetCurrentTimeInSecondsSince1970();
}
