#include "utilities/utilitiesdll/storage/DataCache.h"

#include "environment/print/Printer.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"
#include "utilities/utilitiesdll/crypto/DataEncrypter.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <cstring>
#include <string_view>

namespace
{

using namespace std::string_view_literals;

constexpr wchar_t kszComponent[] = L"PrinterDriver";
constexpr wchar_t kszExtension[] = L".cache";
constexpr size_t kuLargestPlainValue = 256;
constexpr size_t kuTimeSize = sizeof(FILETIME);
constexpr size_t kuCrcSize = sizeof(DWORD);
constexpr size_t kuTrailerSize = kuTimeSize + kuCrcSize;
// The last bytes of every compressed state that a reader may take for one.
constexpr std::string_view kaFooterSignatures[] = {"COM5"sv, "COM4"sv, "COMP"sv};

bool EndsLikeACompressedState(const ByteBuffer& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const std::string_view signature : kaFooterSignatures)
    {
        if (text.ends_with(signature))
            return true;
    }
    return false;
}

CVString WithoutTrailingBackslash(CVString path)
{
    if (!path.IsEmpty() && path[path.GetLength() - 1] == L'\\')
        path = path.Left(path.GetLength() - 1);
    return path;
}

DWORD CrcOf(const ByteBuffer& bytes, DWORD keyCrc)
{
    return Crc32::GetCrc(bytes.data(), static_cast<unsigned long>(bytes.size()), keyCrc);
}

} // namespace

DataCache::DataCache() : m_poUser(std::make_unique<User>(kszComponent)) {}

DataCache::DataCache(HANDLE printer, bool ports, DWORD seed, bool compress)
    : m_poUser(std::make_unique<User>(kszComponent)), m_bCompress(compress), m_hPrinter(printer), m_bPrinterCache(true)
{
    DataCacheInit(printer, HKEY_LOCAL_MACHINE, CVString(), ports, seed);
}

DataCache::DataCache(HANDLE printer, const CVString& keyPath, bool ports, DWORD seed, bool compress)
    : m_poUser(std::make_unique<User>(kszComponent)), m_bCompress(compress), m_hPrinter(printer), m_bPrinterCache(true)
{
    DataCacheInit(printer, HKEY_LOCAL_MACHINE, keyPath, ports, seed);
}

DataCache::DataCache(HANDLE printer, HKEY root, bool ports, DWORD seed, bool compress)
    : DataCache(printer, root, CVString(), ports, seed, compress)
{
}

DataCache::DataCache(HANDLE printer, HKEY root, const CVString& keyPath, bool ports, DWORD seed, bool compress)
    : m_poUser(std::make_unique<User>(root ? root : HKEY_LOCAL_MACHINE, kszComponent)), m_bCompress(compress),
      m_hPrinter(printer), m_bPrinterCache(true)
{
    DataCacheInit(printer, root, keyPath, ports, seed);
}

DataCache::DataCache(HKEY root, const CVString& keyPath, DWORD seed, bool compress)
    : m_poUser(std::make_unique<User>(root ? root : HKEY_LOCAL_MACHINE, kszComponent)), m_bCompress(compress)
{
    DataCacheInit(INVALID_HANDLE_VALUE, root ? root : HKEY_LOCAL_MACHINE, keyPath, false, seed);
}

DataCache::~DataCache() = default;

void DataCache::Dump() const {}

void DataCache::DataCacheInit(HANDLE printer, HKEY root, const CVString& keyPath, bool ports, DWORD seed)
{
    try
    {
        CVString printerName;
        if (m_bPrinterCache)
        {
            // Printer caches live below HKEY_LOCAL_MACHINE, in the user's low-integrity area.
            m_poUser->SetUseLowIntegrityAccessibleRegistryKey(true);
            root = HKEY_LOCAL_MACHINE;
            if (Printer::IsValidHandle(printer) && Printer(printer).GetPrinterName(printerName))
                m_csPrinterKeyName = VorlaUtilities::ConvertPrinterNameToRegistryKey(printerName, printer);
        }
        m_bInitialised = true;
        m_csKeyPath = WithoutTrailingBackslash(keyPath);
        if (root == HKEY_LOCAL_MACHINE)
        {
            m_bCompress = false;
            // Without its name a printer has no storage of its own: every such printer would share one.
            if (m_bPrinterCache && !printerName.IsEmpty())
                m_poStorage = std::make_unique<LowRightsStorage>(
                    printer, printerName, ports ? VorlaUtilities::GetPrinterPortsKey() : CVString(), m_csKeyPath,
                    kszExtension, root);
            m_bReadOnly = !m_poStorage || m_poStorage->IsDiskReadOnly();
        }
        else
            m_bReadOnly =
                !RegistryKey::DoesThreadHavePermissiontoWriteToHkcu() || OperatingSystem::IsIeProtectedModeProcess();
        GenerateNewCRC(printer, seed);
    }
    catch (const VorlaException&)
    {
        Raise<ExceptionDataCacheFailure>(L"DataCache::DataCacheInit");
    }
}

DWORD DataCache::GenerateNewCRC(HANDLE /*unused*/, DWORD seed)
{
    if (m_csKeyPath.IsEmpty())
        m_csKeyPath = m_csPrinterKeyName;
    // The terminator is hashed too, as stored values expect.
    const auto units = static_cast<unsigned long>(m_csKeyPath.GetLength()) + 1;
    m_dwKeyCrc =
        Crc32::GetCrc(reinterpret_cast<const unsigned char*>(m_csKeyPath.GetLpcwstr()), units * sizeof(wchar_t), seed);
    return m_dwKeyCrc;
}

DWORD DataCache::GetCurrentCRC() const
{
    return m_dwKeyCrc;
}

void DataCache::SetRegKeyFromPrinterName(HANDLE printer)
{
    CVString name;
    if (Printer::IsValidHandle(printer) && Printer(printer).GetPrinterName(name))
        m_csPrinterKeyName = VorlaUtilities::ConvertPrinterNameToRegistryKey(name, printer);
}

void DataCache::SetHKEY(HKEY root)
{
    m_poUser->SetHKEY(root);
}

bool DataCache::IsReadOnly() const
{
    return m_bReadOnly;
}

CVString DataCache::GetDataCacheFileName(const wchar_t* name)
{
    return CVString(name) + kszExtension;
}

// ---- Writing

ByteBuffer DataCache::Payload(const ByteBuffer& bytes) const
{
    if (!m_bCompress)
        return bytes;
    // Bytes that look like a compressed state would be expanded when read, so they are always compressed.
    const bool mustCompress = EndsLikeACompressedState(bytes);
    if (bytes.size() <= kuLargestPlainValue && !mustCompress)
        return bytes;
    ByteBuffer state = CabCompressedBuffer::CreateWithUncompressedData(bytes)->GetCompressedBufferState();
    return mustCompress || state.size() <= bytes.size() ? state : bytes;
}

bool DataCache::Store(const wchar_t* name, const ByteBuffer& value)
{
    if (m_poStorage)
        return m_poStorage->SetLowRightsDataValues(name, value, m_bCompress, nullptr, kszExtension);
    return m_poUser->TryStoreUserDataBytesInRegistry(m_csKeyPath, name, value, true);
}

bool DataCache::SetCachedValue(const wchar_t* name, const ByteBuffer& bytes, bool /*flag*/)
{
    if (m_bReadOnly || bytes.empty() || !name)
        return false;
    try
    {
        ByteBuffer value = Payload(bytes);
        const DWORD crc = CrcOf(value, m_dwKeyCrc);
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        value.appendLpbyte(reinterpret_cast<const unsigned char*>(&now), kuTimeSize);
        value.appendLpbyte(reinterpret_cast<const unsigned char*>(&crc), kuCrcSize);
        if (m_bPrinterCache)
            value = DataEncrypter::ObfuscateData(value);
        return Store(name, value);
    }
    catch (const VorlaException&)
    {
        return false;
    }
}

bool DataCache::SetCachedValue(const wchar_t* name, bool value, bool flag)
{
    return SetCachedValue(name, ByteBuffer::createFromBoolValue(value), flag);
}

bool DataCache::SetCachedValue(const wchar_t* name, long value, bool flag)
{
    return SetCachedValue(name, ByteBuffer::createFromLongValue(value), flag);
}

bool DataCache::SetCachedValue(const wchar_t* name, const CVString& value, bool flag)
{
    return SetCachedValue(name, ByteBuffer(value), flag);
}

// ---- Reading

ByteBuffer DataCache::ReadStored(const wchar_t* name, bool spooler)
{
    if (m_poStorage)
        return m_poStorage->GetLowRightsDataValues(name, {}, m_bCompress, 0, nullptr, kszExtension);
    if (!m_bPrinterCache && !m_csKeyPath.IsEmpty())
        return m_poUser->GetUserDataBytesFromRegistry(m_csKeyPath, name, {}, true, spooler);
    return {};
}

void DataCache::GetCachedBytesValue(const wchar_t* name, ByteBuffer& out, FILETIME* time, bool spooler)
{
    try
    {
        if (!name || !DoesCacheExist(name, spooler))
            return;
        out.clear();
        out = ReadStored(name, spooler);
        if (m_bPrinterCache)
            out = DataEncrypter::DeObfuscateData(out);
        if (out.size() < kuTrailerSize)
            return;
        const unsigned char* trailer = out.data() + out.size() - kuTrailerSize;
        if (time)
            std::memcpy(time, trailer, kuTimeSize);
        DWORD stored = 0;
        std::memcpy(&stored, trailer + kuTimeSize, kuCrcSize);
        out.resize(out.size() - kuTrailerSize);
        if (CrcOf(out, m_dwKeyCrc) != stored)
            out.clear();
        else if (m_bCompress)
            CabCompressedBuffer::TryToUncompressStateData(out);
    }
    catch (const ExceptionUserFailure&)
    {
    }
}

bool DataCache::GetCachedBoolValue(const wchar_t* name, bool defaultValue, FILETIME* time)
{
    ByteBuffer payload;
    GetCachedBytesValue(name, payload, time, false);
    return payload.empty() ? defaultValue : payload.getAsBoolValue();
}

long DataCache::GetCachedLongValue(const wchar_t* name, long defaultValue, FILETIME* time)
{
    ByteBuffer payload;
    GetCachedBytesValue(name, payload, time, false);
    return payload.empty() ? defaultValue : payload.getAsLongValue();
}

CVString DataCache::GetCachedStringValue(const wchar_t* name, const CVString& defaultValue, FILETIME* time)
{
    ByteBuffer payload;
    GetCachedBytesValue(name, payload, time, false);
    return payload.empty() ? defaultValue : payload.getAsStringValue();
}

// ---- Existence and deletion

bool DataCache::DoesCacheExist(const wchar_t* name, bool spooler)
{
    try
    {
        if (!name)
            return false;
        if (m_poStorage)
            return m_poStorage->DoesLowRightsDataExist(m_csKeyPath, GetDataCacheFileName(name));
        return !m_bPrinterCache && !m_csKeyPath.IsEmpty() &&
               m_poUser->DoesUserDataExistInRegistry(m_csKeyPath, name, true, spooler);
    }
    catch (const ExceptionUserFailure&)
    {
        return false;
    }
}

void DataCache::DeleteCache(const wchar_t* name, bool deleteKey)
{
    try
    {
        if (!name)
            return;
        if (m_poStorage)
        {
            m_poStorage->DeleteLowRightsData(GetDataCacheFileName(name), nullptr, nullptr);
            return;
        }
        if (m_bPrinterCache || m_csKeyPath.IsEmpty())
            return;
        m_poUser->DeleteUserDataInRegistry(m_csKeyPath, name, true);
        if (deleteKey)
            m_poUser->DeleteUserKeyInRegistry(m_csKeyPath, true);
    }
    catch (const ExceptionUserFailure&)
    {
    }
}
