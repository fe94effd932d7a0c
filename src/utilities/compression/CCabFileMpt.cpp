#include "utilities/compression/CCabFileMpt.h"

#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Folder.h"

#include <algorithm>
#include <optional>
#include <setupapi.h>
#include <utility>

namespace
{

// The system drops trailing dots and blanks from a name.
bool MeansParentFolder(const CVString& component)
{
    return component.Left(2) == L".." && component.SpanIncluding(L". ") == component;
}

bool LeadsOutOfFolder(CVString name)
{
    name.Replace(L'/', L'\\');
    return name.Find(L':') >= 0 || std::ranges::any_of(name.Tokenize(L'\\'), MeansParentFolder);
}

bool HasMinuteAndSecondOf(const FILETIME& written, const FILE_IN_CABINET_INFO_W& entry)
{
    FILETIME packed{};
    SYSTEMTIME onDisk{};
    SYSTEMTIME inCabinet{};
    return ::DosDateTimeToFileTime(entry.DosDate, entry.DosTime, &packed) &&
           ::FileTimeToSystemTime(&packed, &inCabinet) && ::FileTimeToSystemTime(&written, &onDisk) &&
           onDisk.wMinute == inCabinet.wMinute && onDisk.wSecond == inCabinet.wSecond;
}

// One walk through a cabinet.
class Extraction
{
public:
    Extraction(const CVString& targetFolder, const std::optional<CVString>& filter, _CAB_OverwriteFlags overwrite)
        : m_csTargetFolder(targetFolder), m_oFilter(filter), m_eOverwrite(overwrite),
          m_nStatus(filter ? CCabFileMpt::knStatusNothingExtracted : CCabFileMpt::knStatusExtracted)
    {
    }

    bool Run(const CVString& cabinetPath, int& status)
    {
        const bool walked = ::SetupIterateCabinetW(cabinetPath, 0, ExtractCabFileCallback, this);
        const DWORD error = ::GetLastError();
        if (m_poException)
            std::rethrow_exception(m_poException);
        status = walked || m_bAborted ? m_nStatus : static_cast<int>(error);
        return walked && !m_bAborted && m_nStatus != CCabFileMpt::knStatusNothingExtracted;
    }

private:
    static UINT CALLBACK ExtractCabFileCallback(void* context, UINT notification, UINT_PTR details, UINT_PTR)
    {
        auto& extraction = *static_cast<Extraction*>(context);
        try
        {
            if (notification == SPFILENOTIFY_FILEINCABINET)
                return extraction.OnFile(*reinterpret_cast<FILE_IN_CABINET_INFO_W*>(details));
            if (notification == SPFILENOTIFY_FILEEXTRACTED)
                return extraction.OnExtracted(*reinterpret_cast<const FILEPATHS_W*>(details));
            if (notification == SPFILENOTIFY_NEEDNEWCABINET)
                return extraction.OnNextCabinet(*reinterpret_cast<const CABINET_INFO_W*>(details));
            return NO_ERROR;
        }
        catch (...)
        {
            extraction.m_poException = std::current_exception();
            const UINT abort = extraction.Abort(ERROR_OPERATION_ABORTED);
            return notification == SPFILENOTIFY_FILEINCABINET ? abort : ERROR_OPERATION_ABORTED;
        }
    }

    UINT OnFile(FILE_IN_CABINET_INFO_W& entry)
    {
        // An abort is not always heeded, so it is repeated for every further file.
        if (m_bAborted)
            return Abort(m_nStatus);
        if (m_bFilterMatched)
            return Abort(ERROR_OPERATION_ABORTED);
        // Without a folder in front, the name alone would choose the place.
        if (m_csTargetFolder.IsEmpty() || LeadsOutOfFolder(entry.NameInCabinet))
            return Abort(CCabFileMpt::knStatusBadTarget);

        CVString path = m_csTargetFolder + L'\\' + entry.NameInCabinet;
        if (m_oFilter)
        {
            m_bFilterMatched = m_oFilter->IsEmpty() || path.FindNoCase(*m_oFilter) >= 0;
            if (!m_bFilterMatched)
                return FILEOP_SKIP;
        }

        path.Replace(L'/', L'\\');
        if (path.GetLength() >= std::ssize(entry.FullTargetName) || !CCabFileMpt::CreateDirectoryW(path))
            return Abort(CCabFileMpt::knStatusBadTarget);
        std::copy_n(path.GetLpcwstr(), path.GetLength() + 1, entry.FullTargetName);
        return MakeWayFor(entry);
    }

    UINT MakeWayFor(const FILE_IN_CABINET_INFO_W& entry)
    {
        WIN32_FILE_ATTRIBUTE_DATA existing{};
        if (::GetFileAttributesExW(entry.FullTargetName, GetFileExInfoStandard, &existing))
        {
            if (m_eOverwrite == CAB_OVERWRITE_NEVER)
                return FILEOP_SKIP;
            if (m_eOverwrite != CAB_OVERWRITE_ALWAYS && HasMinuteAndSecondOf(existing.ftLastWriteTime, entry))
            {
                m_nStatus = CCabFileMpt::knStatusUpToDate;
                return FILEOP_SKIP;
            }
            // Written over in place, a longer file could keep its tail.
            ::DeleteFileW(entry.FullTargetName);
        }
        m_nStatus = CCabFileMpt::knStatusExtracted;
        return FILEOP_DOIT;
    }

    // A file that could not be written ends the walk, or the call would answer success without it.
    UINT OnExtracted(const FILEPATHS_W& paths)
    {
        if (paths.Win32Error == NO_ERROR)
            return NO_ERROR;
        Abort(static_cast<int>(paths.Win32Error));
        return paths.Win32Error;
    }

    // The system asks again for as long as it is told to go on and finds no fitting cabinet.
    UINT OnNextCabinet(const CABINET_INFO_W& next)
    {
        const CVString path = win32::JoinPath(next.CabinetPath, next.CabinetFile);
        const bool askedAgain = std::exchange(m_csNextCabinet, path) == path;
        if (!askedAgain && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
            return NO_ERROR;
        Abort(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }

    UINT Abort(int status)
    {
        m_bAborted = true;
        m_nStatus = status;
        ::SetLastError(status);
        return FILEOP_ABORT;
    }

    const CVString m_csTargetFolder;
    const std::optional<CVString> m_oFilter;
    const _CAB_OverwriteFlags m_eOverwrite;
    int m_nStatus;
    bool m_bFilterMatched = false;
    bool m_bAborted = false;
    CVString m_csNextCabinet;
    std::exception_ptr m_poException;
};

} // namespace

CCabFileMpt::~CCabFileMpt() = default;

int CCabFileMpt::ExtractCabFile(const CVString& cabinetPath, const CVString& targetFolder, int& status,
                                _CAB_OverwriteFlags overwrite) const
{
    try
    {
        RevertToPrinterSelfWrapper identity;
        identity.RemoveImpersonationTokenOnlyIfInSpooler();
        return Extraction(targetFolder, std::nullopt, overwrite).Run(cabinetPath, status);
    }
    catch (...)
    {
        status = ERROR_OPERATION_ABORTED;
        ReportCurrentException(
            L"CCabFileMpt::ExtractCabFile", true,
            VorlaUtilities::SafeFormatString(L"Exception thrown while trying to unpack the CAB file, %s to %s",
                                             cabinetPath.GetLpcwstr(), targetFolder.GetLpcwstr()));
        return 0;
    }
}

int CCabFileMpt::ExtractCabFile(const CVString& cabinetPath, const CVString& targetFolder, const CVString& filter,
                                int& status, _CAB_OverwriteFlags overwrite) const
{
    return Extraction(targetFolder, filter, overwrite).Run(cabinetPath, status);
}

int CCabFileMpt::CreateDirectoryW(const CVString& filePath)
{
    const CVString folder = filePath.Left(filePath.ReverseFind(L'\\'));
    return !folder.IsEmpty() && OperatingSystem::CreateDirectoryW(folder);
}
