#include "utilities/utilitiesdll/storage/MRUReaderWriter.h"

#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <iterator>

using namespace DataModelIds;

namespace
{

constexpr int knEntries = 10;

constexpr MRUReaderWriter::_MRU_PERSISTENCE_DATA kaLists[] = {
    {FE_MEDIA_DESCRIPTION, knEntries, L"MediaDescription"},
    {FE_MEDIA_COLOR, knEntries, L"MediaColor"},
    {FE_MEDIA_TYPE, knEntries, L"MediaType"},
    {FE_ORDERED_STOCK, knEntries, L"OrderedStock"},
    {FE_MEDIA_SIZE, knEntries, L"MediaSize"},
    {FE_JOB_NAME, knEntries, L"JobName"},
    {FE_SENDER_NAME, knEntries, L"SenderName"},
    {FE_RECIPIENT_NAME, knEntries, L"RecipientName"},
    {FE_SAVE_NAME, knEntries, L"SaveName"},
    {FE_SAVE_LOCATION, knEntries, L"SaveLocation"},
    {FE_SAVE_BACKGROUND_FORM, knEntries, L"SaveBackgroundForm"},
    {FE_MEDIA_NAME, knEntries, L"MediaName"},
    {FE_USER_TRC, knEntries, L"UserTRC"},
    {FE_DEFAULT_USER_ID, knEntries, L"DefaultUserId"},
    {FE_USE_BACKGROUND_FORM, knEntries, L"UseBackgroundForm"},
};

constexpr wchar_t kszComponent[] = L"PrinterDriver";

// Plain decimal, whatever the language: localised digits would give the entries other names.
CVString EntryName(int entry)
{
    return CVString::FormatString(L"MRU%d", entry);
}

// One list of the user's registry area; a failure of one entry is that entry's alone.
class List
{
public:
    List(const CVString& printerKey, const MRUReaderWriter::_MRU_PERSISTENCE_DATA& row)
        : m_csKey(printerKey + L'\\' + row.keyName)
    {
    }

    CVString Read(int entry) const
    {
        try
        {
            return m_oUser.GetUserDataStringFromRegistry(m_csKey, EntryName(entry), CVString(), true);
        }
        catch (const VorlaException&)
        {
            return {};
        }
    }

    void Write(int entry, const CVString& value) const
    {
        try
        {
            m_oUser.StoreUserDataStringInRegistry(m_csKey, EntryName(entry), false, value, true);
        }
        catch (const VorlaException&)
        {
        }
    }

    void Delete() const
    {
        try
        {
            m_oUser.DeleteUserKeyInRegistry(m_csKey, true);
        }
        catch (const VorlaException&)
        {
        }
    }

private:
    User m_oUser{kszComponent};
    CVString m_csKey;
};

} // namespace

MRUReaderWriter::MRUReaderWriter() : m_nRowCount(static_cast<int>(std::size(kaLists))) {}

MRUReaderWriter::~MRUReaderWriter() = default;

void MRUReaderWriter::Initialize(const CVString& printerName, HANDLE printer)
{
    m_csPrinterKeyName = VorlaUtilities::ConvertPrinterNameToRegistryKey(printerName, printer);
    m_bInitialised = true;
}

const MRUReaderWriter::_MRU_PERSISTENCE_DATA* MRUReaderWriter::findMRUDataByFeature(tagFeatureEnum feature) const
{
    for (int row = 0; row < m_nRowCount; ++row)
    {
        if (kaLists[row].feature == feature)
            return &kaLists[row];
    }
    return nullptr;
}

void MRUReaderWriter::GetMostRecentlyUsedStrings(tagFeatureEnum feature, std::vector<CVString>& out)
{
    const _MRU_PERSISTENCE_DATA* row = m_bInitialised ? findMRUDataByFeature(feature) : nullptr;
    if (!row)
        return;
    const List list(m_csPrinterKeyName, *row);
    for (int entry = 0; entry < row->maximumEntries; ++entry)
    {
        const CVString text = list.Read(entry);
        if (!text.IsEmpty())
            out.push_back(text);
    }
}

void MRUReaderWriter::UpdateMostRecentlyUsedValues(tagFeatureEnum feature, const CVString& value)
{
    const _MRU_PERSISTENCE_DATA* row = m_bInitialised ? findMRUDataByFeature(feature) : nullptr;
    if (!row)
        return;
    const List list(m_csPrinterKeyName, *row);
    int found = 0;
    while (found < row->maximumEntries - 1 && list.Read(found) != value)
        ++found;
    for (int entry = found; entry >= 1; --entry)
    {
        const CVString older = list.Read(entry - 1);
        if (!older.IsEmpty())
            list.Write(entry, older);
    }
    list.Write(0, value);
}

void MRUReaderWriter::ClearMostRecentlyUsedValues(tagFeatureEnum feature)
{
    const _MRU_PERSISTENCE_DATA* row = m_bInitialised ? findMRUDataByFeature(feature) : nullptr;
    if (row)
        List(m_csPrinterKeyName, *row).Delete();
}
