#include "utilities/compression/CabContext.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"

namespace
{

int ToAnsi(const CVString& name, CabContext::AnsiName& out, const RaiseSite& site)
{
    const int written = name.GetAsMultiByte(out, sizeof(out));
    if (written == 0 && !name.IsEmpty())
        Raise<ExceptionFileOperationCompression>(site);
    return written;
}

} // namespace

CabContext::CabContext(CabAbstractFile& first, CabAbstractFile& second) : m_oFirstFile(first), m_oSecondFile(second)
{
    try
    {
        for (CabAbstractFile* file : {&first, &second})
        {
            file->SetSharedErrorText(&m_csErrorText);
            m_oFiles.RegisterFile(file, false);
        }
    }
    catch (...)
    {
        DetachFiles();
        throw;
    }
}

CabContext::~CabContext()
{
    DetachFiles();
}

// The files outlive the error text, and another reference may keep the table beyond the files.
void CabContext::DetachFiles()
{
    for (CabAbstractFile* file : {&m_oFirstFile, &m_oSecondFile})
    {
        file->SetSharedErrorText(nullptr);
        m_oFiles.UnregisterFile(file);
    }
}

void CabContext::Dump() const
{
    m_oFirstFile.Dump();
    m_oSecondFile.Dump();
    m_oFiles.Dump();
    GetErrorDescription();
}

CVString CabContext::GetErrorDescription() const
{
    if (!m_oError.fError)
        return L"None";
    return CVString::FormatString(L"%ld: %s (err type=%ld)", m_oError.erfOper,
                                  GetErrorTypeString(m_oError.erfOper).GetLpcwstr(), m_oError.erfType);
}

void CabContext::GetNameWithoutPathFromFileObject(const CabAbstractFile& file, AnsiName& out)
{
    ToAnsi(file.GetNameWithoutPath(), out, L"CabContext::GetNameWithoutPathFromFileObject");
}

void CabContext::GetPathFromFileObject(const CabAbstractFile& file, AnsiName& out)
{
    ToAnsi(file.GetPath(), out, L"CabContext::GetPathFromFileObject");
}

int CabContext::GetPathAndNameFromFileObject(const CabAbstractFile& file, AnsiName& out)
{
    return ToAnsi(file.GetName(), out, L"CabContext::GetPathAndNameFromFileObject");
}

CVString CabContext::TextForCode(int code, std::span<const wchar_t* const> texts, const wchar_t* unknown)
{
    return code >= 0 && code < std::ssize(texts) ? texts[code] : unknown;
}
