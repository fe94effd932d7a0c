// The names of the family's files, and the installation of a driver package.

#include "environment/print/internal/PrintUi.h"
#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <new>

namespace
{

using enum PrintDriver::FileType;
using enum OperatingSystem::OperatingSystemType;

// The files whose names are the same for every product.
constexpr struct FixedFile
{
    PrintDriver::FileType type;
    const wchar_t* name;
} kaoFixedFiles[] = {
    {FT_PclXlRenderer, L"q4rpclQN.dll"},
    {FT_PostScriptRenderer, L"q4rpsQN.dll"},
    {FT_Pcl5Renderer, L"q4rpclQN.dll"},
    {FT_RasterRenderer, L"q4rrasQN.dll"},
    {FT_UiPlugIn, L"q4upQN.dll"},
    {FT_Core, L"q4coreQN.dll"},
    {FT_Gui, L"q4guiQN.dll"},
    {FT_WorkflowTu, L"q4wftuQN.dll"},
    {FT_WorkflowWu, L"q4wfwuQN.dll"},
    {FT_Watermark, L"q4wmrkQN.dll"},
    {FT_Communications, L"q4comsQN.dll"},
    {FT_Bidi, L"q4bidiQN.dll"},
    {FT_SplProgram, L"q4splQN.exe"},
    {FT_JobTrackerProgram, L"q4jobtQN.exe"},
    {FT_PrintProcessor, L"q9pp.dll"},
    {FT_PrintModule, L"q9print.dll"},
    {FT_Fsu02Program, L"q4fsu02.exe"},
    {FT_FpbProgram, L"q4fpbQN.exe"},
    {FT_Fpd02Module, L"q4fpd02.dll"},
    {FT_Fsu01Program, L"q4fsu01.exe"},
    {FT_Fpb01Program, L"q4fpb01.exe"},
    {FT_DtdCabinet, L"q4DTDQN.cab"},
    {FT_JarCabinet, L"q4JARQN.cab"},
    {FT_XpsProgram, L"q4xxpsQN.exe"},
};

struct TextPair
{
    const wchar_t* from;
    const wchar_t* to;
};

// By the printer's "vResDll".
constexpr TextPair kaoLanguageCabinets[] = {
    {L"QZ", L"q4ftxtQN.cab"},
    {L"D", L"q4dtxtQN.cab"},
    {L"S", L"q4stxtQN.cab"},
    {L"V", L"q4txtQN.cab"},
};

constexpr TextPair kaoBinaryExtensions[] = {{L".gpd", L".bud"}, {L".ppd", L".bpd"}, {L".p3p", L".bpd"}};

constexpr wchar_t kszJavaArchives[] = L".;q4ippstk.jar;q4ippask.jar;q4ippops.jar;q4ippdat.jar;q4ipputl.jar";
constexpr wchar_t kszJavaClientClass[] = L"com.vorla.ipp.util.IppUtilityClient";

// What a data file's name has around the product id, up to its first dot.
constexpr int knUnitsBeforeProductId = 1;
constexpr int knUnitsAfterProductId = 3;

CVString FixedFilePath(const CVString& folder, PrintDriver::FileType type)
{
    const FixedFile* found = std::ranges::find(kaoFixedFiles, type, &FixedFile::type);
    return found == std::end(kaoFixedFiles) ? CVString() : folder + L'\\' + found->name;
}

CVString LanguageCabinetPath(const CVString& folder, HANDLE printer)
{
    const CVString kind = Printer(printer).GetPrinterDataString(Printer::kszDriverDataKey, L"vResDll");
    for (const auto& [wanted, cabinet] : kaoLanguageCabinets)
    {
        if (kind.CompareNoCase(wanted) == 0)
            return folder + L'\\' + cabinet;
    }
    return {};
}

CVString BinaryDataFilePath(CVString dataFile)
{
    dataFile.MakeLower();
    for (const auto& [source, binary] : kaoBinaryExtensions)
    {
        if (dataFile.Replace(source, binary) != 0)
            break;
    }
    return dataFile;
}

CVString FirstPathWithAnyOf(const std::vector<CVString>& paths, std::initializer_list<const wchar_t*> texts)
{
    for (const CVString& path : paths)
    {
        if (std::ranges::any_of(texts, [&](const wchar_t* text) { return path.Find(text) >= 0; }))
            return path;
    }
    return {};
}

// Takes model, folder and file name; null for a system that is not known.
const wchar_t* InstallCommandFormat()
{
    constexpr OperatingSystem::OperatingSystemType kae64BitSystems[] = {
        OS_WinXP64, OS_WinServer2003_64, OS_Vista64,   OS_Win7_64,  OS_WinServer2008_64,    OS_WinServer2008_R2_64,
        OS_Win8_64, OS_WinServer2012_64, OS_Win8_1_64, OS_Win10_64, OS_WinServer2012_R2_64, OS_WinServer2016_64,
    };

    const auto system = OperatingSystem::GetCurrentOS();
    if (system < OS_Win2000 || system >= OS_Newer)
        return nullptr;
    if (system == OS_Win2000)
        return LR"(/ia /m "%s" /h "Intel" /v "Windows 2000" /f "%s\%s")";
    if (std::ranges::count(kae64BitSystems, system) != 0)
        return LR"(/ia /m "%s" /h "x64" /f "%s\%s")";
    return LR"(/ia /K /m "%s" /h "Windows NT x86" /v "3" /f "%s\%s")";
}

} // namespace

CVString PrintDriver::GetDriverFiles(HANDLE printer, FileType type, CVString productId)
{
    const CVString folder = GetDriverPathFromHandle(printer);
    const auto product = [&] {
        return productId.IsEmpty() ? GetProductUniqueIdUsedInTheDriverFilenames(printer) : productId;
    };

    switch (type)
    {
    case FT_DataFile:
        return ReadLevel3(printer).pDataFile;
    case FT_BinaryDataFile:
        return BinaryDataFilePath(ReadLevel3(printer).pDataFile);
    case FT_ConfigModule:
        return ReadLevel2(printer).pConfigFile;
    case FT_InstalledWorkflow:
        return FirstPathWithAnyOf(ReadDependentPaths(printer), {L"q4wftuqn.dll", L"q4wfwuqn.dll", L"q4wfuvqn.dll"});
    case FT_IniFile:
        return FirstPathWithAnyOf(ReadDependentPaths(printer), {L".ini"});
    case FT_CfgFile:
        return FirstPathWithAnyOf(ReadDependentPaths(printer), {L".cfg"});
    case FT_ProductResources:
        return folder + L"\\q4_" + product() + L".dll";
    case FT_ProductCabinet:
        return folder + L"\\q4" + product() + L"QN.cab";
    case FT_LanguageCabinet:
        return LanguageCabinetPath(folder, printer);
    case FT_JavaClassPath:
        return CVString(kszJavaArchives) + L' ' + kszJavaClientClass;
    default:
        return FixedFilePath(folder, type);
    }
}

CVString PrintDriver::GetDriverFiles(const wchar_t* name, FileType type, CVString productId)
{
    return GetDriverFiles(Printer().CreateHandle(name), type, productId);
}

CVString PrintDriver::GetProductUniqueIdUsedInTheDriverFilenames(HANDLE printer)
{
    const CVString file = VorlaUtilities::getFileNameFromFullPath(ReadLevel3(printer).pDataFile);
    const int length = file.Find(L'.') - knUnitsBeforeProductId - knUnitsAfterProductId;
    return length > 0 ? file.Mid(knUnitsBeforeProductId, length) : CVString();
}

bool PrintDriver::GetProductDataCabFileNameAndFileTime(HANDLE printer, CVString& fileName, FILETIME* time)
{
    if (!printer || !time)
        return false;
    *time = {};
    const CVString cabinet = GetDriverFiles(printer, FT_ProductCabinet, {});
    fileName = VorlaUtilities::getFileNameFromFullPath(cabinet);
    if (!OperatingSystem::GetFileModifiedTime(cabinet, time))
        return false;
    // Callers take a half of 0 for a time that was never read.
    if (time->dwHighDateTime != 0 && time->dwLowDateTime == 0)
        time->dwLowDateTime = 1;
    return true;
}

bool PrintDriver::AddPrintDriver(CVString infFileName, CVString model, CVString infFolder)
try
{
    const wchar_t* format = InstallCommandFormat();
    return format && RunPrintUi(format, model, infFolder, infFileName);
}
catch (const std::bad_alloc&)
{
    return false;
}
