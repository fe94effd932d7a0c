#pragma once

#include "environment/print/Printer.h"
#include "utilities/attributebytes/AttributeBytesIndexedList.h"
#include "utilities/attributebytes/AttributeBytesRawList.h"
#include "utilities/attributebytes/AttributeBytesReader.h"

#include <memory>

// The settings that describe a printer's device as it is installed: its options, the language of its texts and the
// like. They are stored as the printer-data value "VrlDeviceSettings", a PersistentAttributes state.
//
// Every read and write goes through the printer's data buffer. A manager and its printer belong to one thread at a
// time.
class Q4UTIL_API DeviceSettingsManager : public AttributeBytesReader
{
public:
    // The printer must outlive the manager. Nothing is read yet.
    explicit DeviceSettingsManager(Printer& printer);
    ~DeviceSettingsManager() override;

    // The settings, loaded on first use; empty when none are stored. For as long as the stored value is damaged, every
    // call throws what PersistentAttributes does, and no list is held.
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override;
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    // A diagnostic hook; does nothing.
    void Dump() const override;

    // What is stored now, whatever list is held; false when there is nothing.
    bool GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& out) const;
    // The stored bytes and their CRC-32; false, no bytes and 0 when there are none.
    bool GetDeviceSettingsDataFromStorage(ByteBuffer& out, DWORD& crc) const;

    // Saving replaces the whole stored value, other name spaces included, and does not report a failed write.
    // Saves the held list, if there is one.
    void SaveUpdatedAttributeBytesIndexedList();
    // Saves that list and destroys the held one, so that the next use loads again.
    void SaveUpdatedDeviceSettingsFromDataModel(const AttributeBytesRawList& list);

private:
    DeviceSettingsManager(const DeviceSettingsManager& other);

    AttributeBytesIndexedList& Settings() const;
    // "VrlDeviceSettingsCrc", which other modules write.
    bool GetDeviceSettingsCrcOnly(DWORD& out) const;
    void SaveDeviceSettingsRawList(const AttributeBytesRawList& list) const;
    void WriteDeviceSettingsDataToStorage(const ByteBuffer& state) const;

    Printer& m_oPrinter;
    mutable std::unique_ptr<AttributeBytesIndexedList> m_poSettings;
    // What the last read of the stored value found.
    mutable bool m_bSettingsRead = false;
    mutable DWORD m_dwSettingsCrc = 0;
};
