#include "environment/print/DeviceSettingsManager.h"

#include "utilities/attributebytes/PersistentAttributes.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"

namespace
{

constexpr wchar_t kszSettings[] = L"VrlDeviceSettings";
constexpr wchar_t kszSettingsCrc[] = L"VrlDeviceSettingsCrc";

bool ReadValue(Printer& printer, const wchar_t* value, ByteBuffer& out)
{
    return printer.Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(value,
                                                                                                                 out);
}

} // namespace

DeviceSettingsManager::DeviceSettingsManager(Printer& printer) : m_oPrinter(printer) {}

DeviceSettingsManager::DeviceSettingsManager(const DeviceSettingsManager& other)
    : AttributeBytesReader(other), m_oPrinter(other.m_oPrinter),
      m_poSettings(other.m_poSettings ? std::make_unique<AttributeBytesIndexedList>(*other.m_poSettings) : nullptr),
      m_bSettingsRead(other.m_bSettingsRead), m_dwSettingsCrc(other.m_dwSettingsCrc)
{
}

DeviceSettingsManager::~DeviceSettingsManager() = default;

const AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef() const
{
    return Settings();
}

AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef()
{
    return Settings();
}

void DeviceSettingsManager::Dump() const {}

AttributeBytesIndexedList& DeviceSettingsManager::Settings() const
{
    if (!m_poSettings)
    {
        // Held only once it is whole, or a later save would put an empty list in place of a damaged one.
        auto loaded = std::make_unique<AttributeBytesIndexedList>();
        if (AttributeBytesRawList stored; GetDeviceSettingsRawListForDataModel(stored))
            loaded->ImportFromRawList(stored);
        m_poSettings = std::move(loaded);
    }
    return *m_poSettings;
}

bool DeviceSettingsManager::GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& out) const
{
    ByteBuffer state;
    DWORD crc = 0;
    if (!GetDeviceSettingsDataFromStorage(state, crc))
        return false;
    PersistentAttributes(state).GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace,
                                                                  out);
    return true;
}

bool DeviceSettingsManager::GetDeviceSettingsDataFromStorage(ByteBuffer& out, DWORD& crc) const
{
    out.clear();
    m_bSettingsRead = ReadValue(m_oPrinter, kszSettings, out);
    m_dwSettingsCrc = m_bSettingsRead ? Crc32::GetCrc(out.data(), out.size()) : 0;
    crc = m_dwSettingsCrc;
    return m_bSettingsRead;
}

bool DeviceSettingsManager::GetDeviceSettingsCrcOnly(DWORD& out) const
{
    ByteBuffer bytes;
    if (!ReadValue(m_oPrinter, kszSettingsCrc, bytes) || bytes.size() < sizeof(out))
        return false;
    out = static_cast<DWORD>(bytes.getAsLongValue());
    return true;
}

void DeviceSettingsManager::SaveUpdatedAttributeBytesIndexedList()
{
    if (!m_poSettings)
        return;
    AttributeBytesRawList list;
    list.ImportFromIndexedList(*m_poSettings);
    SaveDeviceSettingsRawList(list);
}

void DeviceSettingsManager::SaveUpdatedDeviceSettingsFromDataModel(const AttributeBytesRawList& list)
{
    m_poSettings.reset();
    SaveDeviceSettingsRawList(list);
}

void DeviceSettingsManager::SaveDeviceSettingsRawList(const AttributeBytesRawList& list) const
{
    AttributeBytesNameSpaces nameSpaces;
    nameSpaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, list);
    WriteDeviceSettingsDataToStorage(PersistentAttributes(nameSpaces).GetPersistentAttributesState());
}

void DeviceSettingsManager::WriteDeviceSettingsDataToStorage(const ByteBuffer& state) const
{
    m_oPrinter.Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        kszSettings, REG_BINARY, state.data(), state.size());
}
