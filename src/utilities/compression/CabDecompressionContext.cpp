#include "utilities/compression/CabDecompressionContext.h"

#include "utilities/compression/internal/CabinetCheck.h"
#include "utilities/compression/internal/ContextSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace
{

constexpr int knFailure = CabAbstractFile::knFailure;
constexpr INT_PTR knSkipFile = 0;

constexpr const wchar_t* kaszErrors[] = {
    L"FDIERROR_NONE (No error)",
    L"FDIERROR_CABINET_NOT_FOUND (Cabinet not found)",
    L"FDIERROR_NOT_A_CABINET (Cabinet file does not have the correct format)",
    L"FDIERROR_UNKNOWN_CABINET_VERSION (Cabinet file has an unknown version number)",
    L"FDIERROR_CORRUPT_CABINET (Cabinet file is corrupt)",
    L"FDIERROR_ALLOC_FAIL (Could not allocate enough memory)",
    L"FDIERROR_BAD_COMPR_TYPE (Unknown compression type in a cabinet folder)",
    L"FDIERROR_MDI_FAIL (Failure decompressing data from a cabinet file)",
    L"FDIERROR_TARGET_FILE (Failure writing to target file)",
    L"FDIERROR_RESERVE_MISMATCH (Cabinets in a set do not have the same RESERVE sizes)",
    L"FDIERROR_WRONG_CABINET (Cabinet returned on fdintNEXT_CABINET is incorrect)",
    L"FDIERROR_USER_ABORT (FDI aborted)",
};

// FDI gives its file callbacks no context, so each goes to the table itself.

template <class Operation, class... Arguments>
auto OnFileOf(INT_PTR handle, Operation operation, Arguments... arguments)
{
    return cabinet::Contained([&] {
        const CabFileObjectManager files;
        int error = 0;
        return (*files.FindOrCreateFileByHandle(handle, nullptr).*operation)(handle, arguments..., &error);
    });
}

INT_PTR Open(char* name, int flags, int mode)
{
    return cabinet::Contained([&] {
        const CabFileObjectManager files;
        int error = 0;
        return files.FindOrCreateFileByName(name, nullptr)->OpenCabFile(flags, mode, &error);
    });
}

UINT Read(INT_PTR handle, void* buffer, UINT count)
{
    return OnFileOf(handle, &CabAbstractFile::ReadCabFile, buffer, count);
}

UINT Write(INT_PTR handle, void* buffer, UINT count)
{
    return OnFileOf(handle, &CabAbstractFile::WriteCabFile, buffer, count);
}

long Seek(INT_PTR handle, long offset, int origin)
{
    return OnFileOf(handle, &CabAbstractFile::SeekCabFile, offset, origin);
}

int Close(INT_PTR handle)
{
    return handle == knFailure ? knFailure : OnFileOf(handle, &CabAbstractFile::CloseCabFile);
}

} // namespace

CabDecompressionContext::CabDecompressionContext(CabAbstractFile& cabinet, CabAbstractFile& target)
    : CabContext(cabinet, target)
{
}

// The context goes with its error text, so nothing is left to report, and a destructor must not throw.
CabDecompressionContext::~CabDecompressionContext()
{
    if (m_hFdi)
        ::FDIDestroy(m_hFdi);
}

CVString CabDecompressionContext::GetErrorTypeString(int code) const
{
    return TextForCode(code, kaszErrors, L"Unknown FDIERROR_XXX value");
}

void CabDecompressionContext::OpenCabinetContext()
{
    m_hFdi = ::FDICreate(cabinet::Allocate, cabinet::Free, Open, Read, Write, Close, Seek, cpu80386, &m_oError);
    cabinet::EndStep(m_hFdi, m_csErrorText, L"CabDecompressionContext::OpenCabinetContext");
}

bool CabDecompressionContext::ValidateCabinet(unsigned long long largestPlainSize)
{
    constexpr wchar_t kszFunction[] = L"CabDecompressionContext::ValidateCabinet";
    int error = 0;
    const INT_PTR handle = m_oFirstFile.OpenCabFile(_O_RDONLY | _O_BINARY | _O_SEQUENTIAL, 0, &error);
    if (handle == knFailure)
        Raise<ExceptionFileOperationCompression>(kszFunction);

    // The system is shown only what the check let through, from the first byte.
    FDICABINETINFO information{};
    const cabinet::Verdict verdict = cabinet::CheckCabinet(m_oFirstFile, handle, largestPlainSize);
    const bool isCabinet = verdict == cabinet::Verdict::Sound &&
                           m_oFirstFile.SeekCabFile(handle, 0, SEEK_SET, &error) == 0 &&
                           ::FDIIsCabinet(m_hFdi, handle, &information);
    const bool closed = m_oFirstFile.CloseCabFile(handle, &error) != knFailure;
    if (isCabinet && !closed)
        Raise<ExceptionFileOperationCompression>(kszFunction);
    if (verdict == cabinet::Verdict::TooLarge)
        return false;
    cabinet::EndStep(isCabinet, m_csErrorText, kszFunction);
    return true;
}

void CabDecompressionContext::DecompressCabinetFile()
{
    AnsiName name{};
    AnsiName path{};
    GetNameWithoutPathFromFileObject(m_oFirstFile, name);
    GetPathFromFileObject(m_oFirstFile, path);

    const auto notify = [](FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification) {
        auto* context = static_cast<CabDecompressionContext*>(notification->pv);
        return cabinet::Contained([&] { return context->DoFdiNotify(type, notification); });
    };
    const bool copied = ::FDICopy(m_hFdi, name, path, 0, notify, nullptr, this);
    cabinet::EndStep(copied, m_csErrorText, L"CabDecompressionContext::DecompressCabinetFile");
}

void CabDecompressionContext::CloseCabinetContext(bool raise)
{
    const bool closed = ::FDIDestroy(std::exchange(m_hFdi, nullptr));
    if (closed || raise)
        cabinet::EndStep(closed, m_csErrorText, L"CabDecompressionContext::CloseCabinetContext");
}

INT_PTR CabDecompressionContext::DoFdiNotify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification)
{
    int error = 0;
    switch (type)
    {
    case fdintCOPY_FILE:
        if (m_oSecondFile.GetName() != CVString(notification->psz1))
            return knSkipFile;
        return m_oSecondFile.OpenCabFile(_O_WRONLY | _O_CREAT | _O_BINARY | _O_SEQUENTIAL, _S_IREAD | _S_IWRITE,
                                         &error);
    case fdintCLOSE_FILE_INFO:
        return Close(notification->hf) == 0;
    case fdintPARTIAL_FILE:
    case fdintNEXT_CABINET:
        return knFailure;
    default:
        return 0;
    }
}
