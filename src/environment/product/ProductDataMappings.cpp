// The model records: read from the package's map files, and kept in the printer's data as "VProductData".

#include "environment/product/internal/MapFileReader.h"
#include "environment/product/internal/ProductMappingsValue.h"
#include "environment/product/internal/ProductNames.h"
#include "environment/product/internal/ProductPaths.h"
#include "environment/product/ProductData.h"
#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/win32/Folder.h"

namespace
{

constexpr wchar_t kszMapFileMark[] = L".map";

CVString ReadAnsiFile(const CVString& path)
{
    ByteBuffer bytes;
    SimpleFile(path).ReadTheFile(bytes);
    return bytes.getAsStringValueFromAnsiBuffer();
}

CVString Joined(const CVString& folder, const CVString& name)
{
    return CVString::FormatString(L"%s\\%s", folder.GetLpcwstr(), name.GetLpcwstr());
}

} // namespace

void ProductData::ParseMapFile(CVString path)
{
    if (!SimpleFile::DoesFileExist(path))
        return;
    const std::map<CVString, CVString> records = product::ReadMapFileRecords(ReadAnsiFile(path));

    const CVString owner = OwnerName();
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    std::map<CVString, CVString>& texts = m_productMappings[owner];
    std::vector<MappingData>& list = m_oProductMappings[owner];
    for (const auto& [header, data] : records)
    {
        texts.try_emplace(header, data);
        list.emplace_back(header, data);
    }
}

void ProductData::UpdateRegistryMappings(CVString folder, bool writeToPrinter)
{
    if (folder.IsBlank())
        folder = GetPublicDCPFolderPath(true);
    WalkDcpFolder(folder);
    if (writeToPrinter)
        WriteProductMappingsValue();
}

void ProductData::WalkDcpFolder(const CVString& folder)
{
    for (const win32::FolderEntry& entry : win32::FolderListing(folder, L"*.*"))
    {
        // A link may lead anywhere, back up the tree too.
        if (entry.IsLink())
            continue;
        if (entry.IsFolder())
        {
            CVString path = Joined(folder, entry.name);
            const CVString version = GetDCPContentVersionFromPath(path);
            m_oDCPMap[entry.name] = version.IsBlank() ? CVString(product::kszDefaultDcpVersion) : version;
            WalkDcpFolder(path);
        }
        else if (entry.name.Find(kszMapFileMark) >= 0)
        {
            ParseMapFile(Joined(folder, entry.name));
        }
    }
}

bool ProductData::BuildProductMappingsValue(ByteBuffer& out) const
{
    const auto block = product::WriteProductMappingsBlock(m_productMappings[OwnerName()]);
    if (!block)
        return false;
    CabCompressedBuffer::CompressBuffer(block->data(), static_cast<unsigned long>(block->size()), out);
    return true;
}

void ProductData::WriteProductMappingsValue()
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    ByteBuffer value;
    if (!BuildProductMappingsValue(value))
        return;
    Printer target;
    target.CreateAllAccessHandle(GetPrinterName());
    target.Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        Printer::kszDriverDataKey, product::kszProductMappingsValue, REG_BINARY, value.data(),
        static_cast<DWORD>(value.size()));
}

ByteBuffer ProductData::ReadProductMappingsValue()
{
    const auto* bytes = static_cast<const unsigned char*>(
        m_oPrinter.Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            HeldHandle(), Printer::kszDriverDataKey, product::kszProductMappingsValue));
    return bytes ? ByteBuffer(bytes, m_oPrinter.GetPrinterDataSize()) : ByteBuffer();
}

void ProductData::UpdateCachedMapData(bool force)
{
    const CVString owner = OwnerName();
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    std::vector<MappingData>& records = m_oProductMappings[owner];
    if (!records.empty() && !force)
        return;
    const ByteBuffer value = HasProductCabBeenExtracted() ? ReadProductMappingsValue() : ByteBuffer();
    if (value.empty())
        return;
    records.clear();
    ByteBuffer block;
    CabCompressedBuffer::UncompressBuffer(value, block);
    records = product::ReadProductMappingsBlock(block);
}

CVString ProductData::GetDCPContentVersionFromPath(CVString& folder)
{
    const CVString path = folder + L'\\' + product::kszDcpVersionFile;
    return SimpleFile::DoesFileExist(path) ? ReadAnsiFile(path) : CVString();
}

CVString ProductData::GetDCPContentVersion(CVString& subFolder) const
{
    if (!product::IsRelativePathBelow(subFolder))
        return {};
    CVString folder = GetPublicDCPFolderPath(true) + L'\\' + subFolder;
    return GetDCPContentVersionFromPath(folder);
}

std::map<CVString, CVString> ProductData::GetDCPMap() const
{
    return m_oDCPMap;
}
