/*
 * Drives the system's File Compression Interface, FCI, to put one file into one cabinet.
 * OpenCabinetContext creates the handle that the other steps need; then come AddFile, FlushFolder,
 * FlushCabinet and CloseCabinetContext. During these steps FCI calls back through the Callback
 * adapters into the DoFci members, which find the file meant by a name or handle in m_oFiles and
 * pass the operation to it. Callbacks collect their messages in m_csErrorText, and each step ends
 * by handing its outcome and that text to EndStep.
 */
#include "utilities/compression/CabCompressionContext.h"

#include "utilities/compression/CabBufferAsFile.h"
#include "utilities/compression/internal/ContextSupport.h"

#include <utility>

namespace
{

constexpr USHORT kwSetId = 12345;

// Ordered by the values of FCIERROR, counted from 0, so FCIERR_ALLOC_FAIL is 3. A new entry must
// keep to that order.
constexpr const wchar_t* kaszErrors[] = {
    L"FCIERR_NONE (No error)",
    L"FCIERR_OPEN_SRC (Failure opening file to be stored in cabinet)",
    L"FCIERR_READ_SRC (Failure reading file to be stored in cabinet)",
    L"FCIERR_ALLOC_FAIL (Out of memory in FCI)",
    L"FCIERR_TEMP_FILE (Could not create a temporary file)",
    L"FCIERR_BAD_COMPR_TYPE (Unknown compression type)",
    L"FCIERR_CAB_FILE (Could not create cabinet file)",
    L"FCIERR_USER_ABORT (Client requested abort)",
    L"FCIERR_MCI_FAIL (Compressing the data failed)",
};

// The plain function that FCI calls, with the context as its last argument, in place of a member.
template <auto Member, int Failure = CabAbstractFile::knFailure>
struct Callback;

// Takes the result and argument types from the member itself, so a member whose signature does not
// fit what FCI expects fails to compile.
template <class Result, class... Arguments, Result (CabCompressionContext::*Member)(Arguments...), int Failure>
struct Callback<Member, Failure>
{
    static Result Call(Arguments... arguments, void* context)
    {
        // Failure must suit the callback. FCI takes -1 as failure from the file operations, but in
        // a BOOL it would count as true, so the callbacks for the temporary file and the next
        // cabinet are given FALSE.
        return cabinet::Contained([&] { return (static_cast<CabCompressionContext*>(context)->*Member)(arguments...); },
                                  static_cast<Result>(Failure));
    }
};

using Context = CabCompressionContext;

} // namespace

CabCompressionContext::CabCompressionContext(CabAbstractFile& source, CabAbstractFile& cabinet)
    : CabContext(source, cabinet)
{
}

// The context goes with its error text, so nothing is left to report, and a destructor must not throw.
CabCompressionContext::~CabCompressionContext()
{
    // Still set when CloseCabinetContext was not reached, for example because an earlier step
    // threw.
    if (m_hFci)
        ::FCIDestroy(m_hFci);
}

CVString CabCompressionContext::GetErrorTypeString(int code) const
{
    return TextForCode(code, kaszErrors, L"Unknown FCIERR_XXX value");
}

void CabCompressionContext::OpenCabinetContext()
{
    // The assignment clears the whole structure, so the names must be filled in after it. Both
    // limits are the largest that FCI allows, which keeps the data in one cabinet and one folder
    // as far as possible.
    m_oParameters = {.cb = CB_MAX_DISK, .cbFolderThresh = CB_MAX_DISK, .iCab = 1, .setID = kwSetId};
    GetNameWithoutPathFromFileObject(m_oSecondFile, m_oParameters.szCab);
    GetPathFromFileObject(m_oSecondFile, m_oParameters.szCabPath);

    // FCI keeps using the error record and the context pointer until the handle is destroyed, so
    // this object must stay in place for that long.
    m_hFci = ::FCICreate(&m_oError, Callback<&Context::DoFciFilePlaced>::Call, cabinet::Allocate, cabinet::Free,
                         Callback<&Context::DoFciOpen>::Call, Callback<&Context::DoFciRead>::Call,
                         Callback<&Context::DoFciWrite>::Call, Callback<&Context::DoFciClose>::Call,
                         Callback<&Context::DoFciSeek>::Call, Callback<&Context::DoFciDelete>::Call,
                         Callback<&Context::DoFciGetTempFile, FALSE>::Call, &m_oParameters, this);
    cabinet::EndStep(m_hFci, m_csErrorText, L"CabCompressionContext::OpenCabinetContext");
}

void CabCompressionContext::AddFile()
{
    // The full name is the one that FCI passes back to DoFciGetOpenInfo to open the source; the
    // name without a path is the one recorded in the cabinet.
    AnsiName source{};
    AnsiName nameInside{};
    GetPathAndNameFromFileObject(m_oFirstFile, source);
    GetNameWithoutPathFromFileObject(m_oFirstFile, nameInside);

    const bool added = ::FCIAddFile(
        m_hFci, source, nameInside, FALSE, Callback<&Context::DoFciGetNextCabinet, FALSE>::Call,
        Callback<&Context::DoFciGetStatus>::Call, Callback<&Context::DoFciGetOpenInfo>::Call, tcompTYPE_MSZIP);
    cabinet::EndStep(Wrote(added), m_csErrorText, L"CabCompressionContext::AddFile");
}

// Ends the current folder, so that FCI compresses what it still holds of the file. It has to
// follow AddFile.
void CabCompressionContext::FlushFolder()
{
    const bool flushed = ::FCIFlushFolder(m_hFci, Callback<&Context::DoFciGetNextCabinet, FALSE>::Call,
                                          Callback<&Context::DoFciGetStatus>::Call);
    cabinet::EndStep(Wrote(flushed), m_csErrorText, L"CabCompressionContext::FlushFolder");
}

void CabCompressionContext::FlushCabinet()
{
    // FALSE means that FCI asks for a further cabinet only when this one overflows.
    // DoFciGetNextCabinet refuses that, and the flush fails.
    const bool flushed = ::FCIFlushCabinet(m_hFci, FALSE, Callback<&Context::DoFciGetNextCabinet, FALSE>::Call,
                                           Callback<&Context::DoFciGetStatus>::Call);
    cabinet::EndStep(Wrote(flushed), m_csErrorText, L"CabCompressionContext::FlushCabinet");
}

void CabCompressionContext::CloseCabinetContext(bool raise)
{
    // The member is cleared before the outcome is looked at. If EndStep throws, the destructor
    // finds null and does not destroy the handle a second time.
    const bool closed = ::FCIDestroy(std::exchange(m_hFci, nullptr));
    // A failed close is passed over when raise is false; a successful one goes through EndStep
    // either way.
    if (closed || raise)
        cabinet::EndStep(closed, m_csErrorText, L"CabCompressionContext::CloseCabinetContext");
}

int CabCompressionContext::DoFciFilePlaced(CCAB*, char*, long, BOOL)
{
    // FCI goes on for any value but -1.
    return 0;
}

INT_PTR CabCompressionContext::DoFciOpen(char* name, int flags, int mode, int* error)
{
    return FileNamed(name)->OpenCabFile(flags, mode, error);
}

UINT CabCompressionContext::DoFciRead(INT_PTR handle, void* buffer, UINT count, int* error)
{
    // A result of -1 becomes the largest UINT, which is how FCI recognizes a failed read; the same
    // holds for writing.
    return FileOf(handle)->ReadCabFile(handle, buffer, count, error);
}

UINT CabCompressionContext::DoFciWrite(INT_PTR handle, void* buffer, UINT count, int* error)
{
    return FileOf(handle)->WriteCabFile(handle, buffer, count, error);
}

int CabCompressionContext::DoFciClose(INT_PTR handle, int* error)
{
    // The handle of a failed open belongs to no file, so it is not looked up.
    if (handle == CabAbstractFile::knFailure)
        return CabAbstractFile::knFailure;
    return FileOf(handle)->CloseCabFile(handle, error);
}

long CabCompressionContext::DoFciSeek(INT_PTR handle, long offset, int origin, int* error)
{
    return FileOf(handle)->SeekCabFile(handle, offset, origin, error);
}

int CabCompressionContext::DoFciDelete(char* name, int* error)
{
    const CabFileObjectManager::Holder file = FileNamed(name);
    const int result = file->DeleteCabFile(error);
    // Done whatever the deletion returned, after the last use of the file.
    m_oFiles.UnregisterFile(file.get());
    return result;
}

BOOL CabCompressionContext::DoFciGetTempFile(char* name, int size)
{
    // The dummy file serves only to reach GetTempCabFile. Temporary files are therefore in memory
    // even when the source and the cabinet are of another kind, and a failure adds its line to the
    // context's text.
    std::unique_ptr<CabAbstractFile> file = CabBufferAsFile(L"dummyfile", &m_csErrorText).GetTempCabFile(name, size);
    if (!file)
        return FALSE;
    // The pointer is given up here, so the object now belongs to m_oFiles; DoFciDelete takes it
    // off the list again.
    m_oFiles.RegisterFile(file.release(), true);
    return TRUE;
}

BOOL CabCompressionContext::DoFciGetNextCabinet(CCAB*, ULONG)
{
    // Refuses a second cabinet, so data that does not fit into one makes the step fail.
    return FALSE;
}

INT_PTR CabCompressionContext::DoFciGetOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* error)
{
    return FileNamed(name)->GetOpenInfo(date, time, attributes, error);
}

long CabCompressionContext::DoFciGetStatus(UINT type, ULONG, ULONG size2)
{
    // The cabinet may have the size that FCI proposes.
    if (type == statusCabinet)
        return static_cast<long>(size2);
    if (type != statusFile && type != statusFolder)
        m_csErrorText += CVString::FormatString(
            L"CabCompressionContext::DoFciGetStatus(): Unrecognized type status %ld! Ignoring it. ", type);
    // Lets FCI go on; -1 would abort. Progress on files and folders needs no other answer, and an
    // unknown type only leaves a message.
    return 0;
}

// A compressor that runs out of memory may leave its block empty, and say so only in the error record.
bool CabCompressionContext::Wrote(bool result) const
{
    return result && !m_oError.fError;
}

// FCI identifies a file by name when it opens, deletes or asks for open information, and by handle
// alone when it reads, writes, seeks or closes. Hence the two lookups, both of which pass on the
// context's error text.
CabFileObjectManager::Holder CabCompressionContext::FileNamed(const char* name)
{
    return m_oFiles.FindOrCreateFileByName(name, &m_csErrorText);
}

CabFileObjectManager::Holder CabCompressionContext::FileOf(INT_PTR handle)
{
    return m_oFiles.FindOrCreateFileByHandle(handle, &m_csErrorText);
}
