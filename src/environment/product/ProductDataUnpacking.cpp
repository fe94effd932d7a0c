// Unpacking the driver's product package, and the DTD and JAR cabinets.

#include "environment/print/PrintDriver.h"
#include "environment/product/internal/ProductNames.h"
#include "environment/product/ProductData.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/system/DriverLoadedContext.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/compression/CCabFileMpt.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/win32/Folder.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr int kaForcingReasons[] = {ProductData::kReasonInitialize, ProductData::kReasonReplaceFileValues,
                                    ProductData::kReasonRefresh};
// The values in which older drivers kept the records of one map file each.
constexpr wchar_t kszFileValuePrefix[] = L"PDMap-";
constexpr int knFileValuePrefixLength = 6;
constexpr wchar_t kszDtdFolderFormat[] = L"%s\\DTDs";

constexpr const wchar_t* kaszCabinetExtensions[] = {L".CAB"};
constexpr const wchar_t* kaszProfileExtensions[] = {L".ICC", L".ICM"};
constexpr int knExtensionLength = 4;

bool Extract(const CVString& cabinet, const CVString& folder)
{
    int status = 0;
    return CCabFileMpt().ExtractCabFile(cabinet, folder, status, CAB_OVERWRITE_IF_TIME_DIFFERS) != 0;
}

template <size_t N>
bool EndsWithAnyOf(const CVString& name, const wchar_t* const (&extensions)[N])
{
    const CVString end = name.Right(knExtensionLength);
    return std::ranges::any_of(extensions, [&](const wchar_t* each) { return end.CompareNoCase(each) == 0; });
}

bool IsOfTheFamily(HANDLE printer)
{
    CVString details;
    return Printer::TestPrinterHandle(printer, details);
}

} // namespace

bool ProductData::UnpackProductCabFile(int reason, CVString cabinet, CVString destination, bool)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    const HANDLE printer = HeldHandle();
    const bool named = !cabinet.IsEmpty();
    if (!named && !IsOfTheFamily(printer))
        return false;

    PrintDriver driver;
    const CVString source = named ? cabinet : driver.GetDriverFiles(printer, PrintDriver::FT_ProductCabinet, {});
    const CVString folder = destination.IsEmpty() ? GetPublicDCPFolderPath(false) : destination;
    bool unpacked = Extract(source, folder);
    {
        RevertToPrinterSelfWrapper identity;
        identity.RemoveImpersonationTokenOnlyIfInSpooler();
        unpacked = UnpackCabFilesInAllDirectoriesRecursively(folder, true) && unpacked;
    }
    if (!IsOfTheFamily(printer))
        return false;
    if (driver.GetDriverCapability(printer, PrintDriver::kullPdlMask) & PrintDriver::kullPdlPostScript)
        MoveIccAndIcmProfilesToColorFolderRecursively(folder);

    ReplaceRecordsFromPublicDcpFolder();

    const bool forced = std::ranges::count(kaForcingReasons, reason) != 0;
    const bool byTheSpooler =
        DriverLoadedContext().IsSpoolerContext() && !m_oPrinter.IsRemotePrinterConnection(printer);
    if (named || forced || byTheSpooler)
        StoreUnpackedRecords(named || reason == kReasonReplaceFileValues);
    return unpacked;
}

bool ProductData::UnpackProductCabFile(CVString cabinet, CVString destination)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    m_bTransient = true;
    m_sTransientPath = destination;
    const bool unpacked = Extract(cabinet, destination);
    UpdateRegistryMappings(GetPublicDCPFolderPath(true), false);
    return unpacked;
}

void ProductData::ReplaceRecordsFromPublicDcpFolder()
{
    // A second unpack in the process must not keep the former records ahead of the new ones, nor store them again.
    const CVString owner = OwnerName();
    std::map<CVString, CVString> formerTexts = std::exchange(m_productMappings[owner], {});
    std::vector<MappingData> formerList = std::exchange(m_oProductMappings[owner], {});
    const auto restore = [&] {
        m_productMappings[owner] = std::move(formerTexts);
        m_oProductMappings[owner] = std::move(formerList);
    };
    try
    {
        UpdateRegistryMappings(GetPublicDCPFolderPath(true), false);
    }
    catch (...)
    {
        restore();
        throw;
    }
    if (m_productMappings[owner].empty())
        restore();
}

void ProductData::StoreUnpackedRecords(bool removeFileValues)
{
    ByteBuffer value;
    if (m_productMappings[OwnerName()].empty() || !BuildProductMappingsValue(value))
        return;

    RevertToPrinterSelfWrapper identity;
    identity.RemoveImpersonationTokenOnlyIfInSpooler();
    Printer target;
    target.CreateGreatestAccessHandleAllowed(GetPrinterName());
    const bool stored =
        target.Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            Printer::kszDriverDataKey, product::kszProductMappingsValue, REG_BINARY, value.data(),
            static_cast<DWORD>(value.size()));
    if (!stored || !removeFileValues)
        return;

    std::vector<CVString> names;
    target.Corvalt_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        Printer::kszDriverDataKey, names);
    for (const CVString& name : names)
    {
        if (name.Left(knFileValuePrefixLength) == kszFileValuePrefix)
            target.Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
                name);
    }
}

bool ProductData::UnpackCabFilesInAllDirectoriesRecursively(CVString folder, bool deleteAfter)
{
    bool unpacked = true;
    for (const win32::FolderEntry& entry : win32::FolderListing(folder, L"*.*"))
    {
        // The spooler walks this tree with its own rights: a link may lead anywhere.
        if (entry.IsLink())
            continue;
        if (entry.IsFolder())
        {
            unpacked = UnpackCabFilesInAllDirectoriesRecursively(entry.path, true) && unpacked;
            continue;
        }
        if (!EndsWithAnyOf(entry.name, kaszCabinetExtensions))
            continue;
        if (!Extract(entry.path, folder))
            unpacked = false;
        else if (deleteAfter)
            ::DeleteFileW(entry.path);
    }
    return unpacked;
}

bool ProductData::MoveIccAndIcmProfilesToColorFolderRecursively(CVString folder)
{
    const CVString colorFolder = OperatingSystem::GetColorDirectoryPath();
    for (const win32::FolderEntry& entry : win32::FolderListing(folder, L"*.*"))
    {
        if (entry.IsLink())
            continue;
        if (entry.IsFolder())
        {
            MoveIccAndIcmProfilesToColorFolderRecursively(entry.path);
            continue;
        }
        if (!EndsWithAnyOf(entry.name, kaszProfileExtensions))
            continue;
        RevertToPrinterSelfWrapper identity;
        identity.RemoveImpersonationTokenOnlyIfInSpooler();
        // One replacing move: the system's profile of that name stays until the new one is there.
        ::MoveFileExW(entry.path, win32::JoinPath(colorFolder, entry.name),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    }
    return true;
}

bool ProductData::UnpackDriverCabinet(PrintDriver::FileType type, const CVString& folder)
{
    const CVString cabinet = PrintDriver().GetDriverFiles(HeldHandle(), type, {});
    return !SimpleFile::DoesFileExist(cabinet) || Extract(cabinet, folder);
}

bool ProductData::UnpackDtdCabFile(int)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    const CVString folder = CVString::FormatString(
        kszDtdFolderFormat, PrintDriver::GetVorlaDriverDataFilePathFromHandle(HeldHandle()).GetLpcwstr());
    return UnpackDriverCabinet(PrintDriver::FT_DtdCabinet, folder);
}

bool ProductData::UnpackJarCabFile(int)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    return UnpackDriverCabinet(PrintDriver::FT_JarCabinet, PrintDriver().GetDriverPathFromHandle(HeldHandle()));
}
