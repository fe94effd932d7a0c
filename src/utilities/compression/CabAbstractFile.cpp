/*
 * Keeps the list of a file's open handles and its error text, while derived classes do the real
 * opening, closing and moving of bytes. OpenCabFile gets a record from the derived class and lists
 * a clone of it; CloseCabFile closes first and then drops the record. The listed clone, not the
 * record first returned, is what later calls find and change by handle.
 */
#include "utilities/compression/CabAbstractFile.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>

CabAbstractFile::CabAbstractFile(const CVString& name, CVString* sharedErrorText)
    : m_csName(name), m_pcsSharedErrorText(sharedErrorText)
{
}

CabAbstractFile::~CabAbstractFile() = default;

void CabAbstractFile::Dump() const
{
    for (const auto& instance : m_vpoOpenInstances)
        instance->Dump();
}

INT_PTR CabAbstractFile::OpenCabFile(int flags, int mode, int* error)
{
    const auto instance = DoOpenCabFile(flags, mode, error);
    if (instance->GetHandle() == knFailure)
        return knFailure;
    try
    {
        // Listing can throw when memory runs out. The handle is on no list then, so it is closed
        // here before the exception goes on.
        AddOpenFileInstance(*instance);
    }
    catch (...)
    {
        DoCloseCabFile(instance->GetHandle(), error);
        throw;
    }
    return instance->GetHandle();
}

void CabAbstractFile::AddOpenFileInstance(const CabAbstractOpenFileInstance& instance)
{
    if (!FindOpenFileInstance(instance.GetHandle()))
        m_vpoOpenInstances.push_back(instance.Clone());
}

CabAbstractOpenFileInstance* CabAbstractFile::FindOpenFileInstance(INT_PTR handle) const
{
    const auto found = std::ranges::find(m_vpoOpenInstances, handle, &CabAbstractOpenFileInstance::GetHandle);
    return found == m_vpoOpenInstances.end() ? nullptr : found->get();
}

int CabAbstractFile::CloseCabFile(INT_PTR handle, int* error)
{
    const int result = DoCloseCabFile(handle, error);
    // The handle is a copy, so it stays usable while the record it was read from is destroyed.
    std::erase_if(m_vpoOpenInstances, [&](const auto& instance) { return instance->GetHandle() == handle; });
    return result;
}

void CabAbstractFile::CloseAllOpenHandles(int* error)
{
    bool failed = false;
    // Each pass drops at least the last record, even when its close fails, so the loop ends. The
    // failure is remembered because a later close must not hide it.
    while (!m_vpoOpenInstances.empty())
        failed |= CloseCabFile(m_vpoOpenInstances.back()->GetHandle(), error) == knFailure;
    *error = failed ? knFailure : 0;
}

CVString CabAbstractFile::GetNameWithoutPath() const
{
    return VorlaUtilities::getFileNameFromFullPath(m_csName);
}

CVString CabAbstractFile::GetPath() const
{
    return VorlaUtilities::getPathFromFileName(m_csName);
}

const CVString& CabAbstractFile::GetErrorText() const
{
    return m_pcsSharedErrorText ? *m_pcsSharedErrorText : m_csOwnErrorText;
}

void CabAbstractFile::AddErrorLine(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const CVString line = VorlaUtilities::SafeFormatString(format, arguments);
    va_end(arguments);
    (m_pcsSharedErrorText ? *m_pcsSharedErrorText : m_csOwnErrorText) += line;
}

CVString CabAbstractFile::LastErrorText()
{
    return VorlaUtilities::FormatLastErrorDisplayString(::GetLastError(), true);
}
