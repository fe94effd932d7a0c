/*
 * Loads XML from a file or a buffer into one document of the system service, and writes that
 * document back to a file. Parsing a file reads its bytes and hands them to the buffer overload,
 * which copies them into a memory stream, lets LoadDocument load and validate it, and turns the
 * outcome into exceptions. ParseCleanup runs on success and failure alike, before any exception
 * leaves. Saving goes the other way, from the document through a memory stream to the file.
 */
#include "utilities/xmlparser/MicrosoftXmlParser.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/SystemMessage.h"
#include "utilities/xmlparser/internal/Com.h"
#include "utilities/xmlparser/internal/MsxmlIds.h"
#include "utilities/xmlparser/internal/StreamBytes.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <cstring>
#include <ole2.h>

namespace
{

constexpr wchar_t kszParse[] = L"MicrosoftXmlParser::parse";
constexpr wchar_t kszSave[] = L"MicrosoftXmlParser::SaveXmlToFile";

// Null when a step answers that the service lacks an interface.
win32::ComPtr<IXMLDOMDocument2> CreateDocument()
{
    // The steps run in order, and the first failure skips the rest. OleRun brings the object to
    // its running state before its document interface is asked for, as CLSCTX_ALL also permits a
    // server in another process.
    win32::ComPtr<IUnknown> object;
    win32::ComPtr<IXMLDOMDocument2> document;
    HRESULT result = ::CoCreateInstance(xml::kclsidDomDocument30, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid());
    if (SUCCEEDED(result))
        result = ::OleRun(object.Get());
    if (SUCCEEDED(result))
        result = object->QueryInterface(xml::kiidXmlDomDocument2, document.PutVoid());
    if (result != E_NOINTERFACE)
        xml::Check(result);
    return document;
}

CVString FolderOf(const CVString& systemId)
{
    // Keeps the final backslash: in "C:\a\b.xml" it stands at index 4, so the first five
    // characters, "C:\a\", are returned.
    return systemId.Left(systemId.ReverseFind(L'\\') + 1);
}

[[noreturn]] void RaiseParseFailure(short code)
{
    Raise<VpifParseException>(kszParse, {}, code);
}

// A stream over a fixed copy of the bytes, which the caller frees after the stream.
IStream* StreamOver(const unsigned char* buffer, unsigned long length, HGLOBAL& block)
{
    // Stored in the caller's variable before anything can throw, so that ParseCleanup can free the
    // block even when no stream gets made.
    block = ::GlobalAlloc(GMEM_FIXED, length);
    void* const bytes = block ? ::GlobalLock(block) : nullptr;
    if (!bytes)
        Raise<ExceptionOutOfMemory>(kszParse);
    std::memcpy(bytes, buffer, length);
    ::GlobalUnlock(block);
    IStream* stream = nullptr;
    // FALSE keeps the stream from freeing the block on its release; that stays with ParseCleanup.
    if (::CreateStreamOnHGlobal(block, FALSE, &stream) != S_OK)
        Raise<ExceptionOutOfMemory>(kszParse);
    return stream;
}

} // namespace

// The temporary pointer from CreateDocument lasts until m_oDocument has added its own reference.
// The order of the members matters: COM is initialised before the document is created, and the
// document is released before COM is uninitialised.
MicrosoftXmlParser::MicrosoftXmlParser(const CVString& systemId, bool validateOnParse)
    : VorlaXmlParser(systemId, validateOnParse), m_oDocument(CreateDocument().Get())
{
}

MicrosoftXmlParser::~MicrosoftXmlParser() = default;

bool MicrosoftXmlParser::parse(const CVString& path)
{
    SimpleFile file(path, SimpleFile::CEM_AS_STORED);
    if (!file.FileExists())
        return false;
    ByteBuffer bytes;
    file.ReadTheFile(bytes);
    // An empty file passes null, which the other overload ignores, so the result is still true and
    // the earlier document stays. False means only that the file does not exist.
    parse(bytes.empty() ? nullptr : bytes.data(), static_cast<unsigned long>(bytes.size()));
    return true;
}

void MicrosoftXmlParser::parse(unsigned char* const buffer, unsigned long length)
{
    // Nothing to parse is not an error: the current document is left as it was.
    if (!buffer || length == 0)
        return;
    // These live outside the try block so that each handler can clean up. Their empty and null
    // starting values tell ParseCleanup which steps were never reached.
    CVString savedDirectory;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    bool accepted = false;
    try
    {
        stream = StreamOver(buffer, length, block);
        // A stream has no location of its own, so the folder of the system identifier is made
        // current for relative references, such as one to an external document type. The old
        // directory has to be read before the change.
        if (doValidationOnParse())
        {
            savedDirectory = win32::FetchText([](wchar_t* text, DWORD units) {
                                 return ::GetCurrentDirectoryW(units, text);
                             }).value_or(CVString());
            ::SetCurrentDirectoryW(FolderOf(getSystemId()));
        }
        accepted = LoadDocument(stream);
    }
    catch (const VpifParseException&)
    {
        // Cleans up first and then rethrows the same exception, so its code reaches the caller
        // unchanged.
        ParseCleanup(savedDirectory, block, stream, true);
        throw;
    }
    catch (...)
    {
        // Other exceptions, such as the _com_error of a failed call, are replaced by a single
        // parse failure code.
        ParseCleanup(savedDirectory, block, stream, true);
        RaiseParseFailure(VpifParseException::XMLEXCEPTION_RAISED_DURING_PARSE);
    }
    ParseCleanup(savedDirectory, block, stream, true);
    // Raised outside the try block, because the handlers above would otherwise catch it and run
    // the cleanup again.
    if (!accepted)
        RaiseParseFailure(VpifParseException::ERROR_REPORTED_DURING_PARSE);
}

bool MicrosoftXmlParser::LoadDocument(IStream* stream)
{
    // Must come before the load, which reads these properties while it parses.
    xml::Check(m_oDocument.SetLoadProperties(doValidationOnParse()));
    VARIANT_BOOL success = VARIANT_FALSE;
    // For example, S_FALSE returns false and ends as ERROR_REPORTED_DURING_PARSE, while a failure
    // with parse error code 0 throws from Check and ends as XMLEXCEPTION_RAISED_DURING_PARSE.
    const HRESULT result = m_oDocument.LoadFromStream(stream, &success);
    if (success != VARIANT_TRUE || FAILED(result))
    {
        // A rejected document is told by its parse error, since versions of the service answer S_FALSE or E_FAIL.
        if (result == S_FALSE || m_oDocument.ParseErrorCode() != 0)
            return false;
        xml::Check(result);
        return false;
    }
    // Some services ignore validateOnParse, so a document with a type is checked against it once more.
    if (!doValidationOnParse() || !m_oDocument.HasDocumentType())
        return true;
    long errorCode = 0;
    // S_FALSE or a non-zero code means that the document breaks its type. A failure without a code
    // is a failed call rather than a verdict, and Check throws for it.
    const HRESULT validity = m_oDocument.Validate(&errorCode);
    if (validity == S_OK)
        return true;
    if (validity == S_FALSE || errorCode != 0)
        return false;
    xml::Check(validity);
    return false;
}

void MicrosoftXmlParser::ParseCleanup(CVString& savedDirectory, void*& block, IStream*& stream, bool /*unused*/)
{
    // The stream goes first, because it still refers to the block that is freed next.
    ConvertToXmlCleanup(stream, true);
    if (block)
        ::GlobalFree(std::exchange(block, nullptr));
    // Empty when the directory was never read, as in a parse without validation; then there is
    // nothing to put back.
    if (!savedDirectory.IsEmpty())
    {
        ::SetCurrentDirectoryW(savedDirectory);
        savedDirectory.Empty();
    }
}

void MicrosoftXmlParser::ConvertToXmlCleanup(IStream*& stream, bool /*unused*/)
{
    // Sets the caller's pointer to null as it releases, so a second call does nothing.
    if (stream)
        std::exchange(stream, nullptr)->Release();
}

std::unique_ptr<XmlDomDocument> MicrosoftXmlParser::getDocument()
{
    // The new object refers to the same document, not to a copy, so changes made through it also
    // appear in what SaveXmlToFile writes.
    return std::make_unique<MicrosoftDomDocument>(m_oDocument.GetInterface());
}

bool MicrosoftXmlParser::SaveXmlToFile(const CVString& path)
{
    SimpleFile file(path, SimpleFile::CEM_AS_STORED);
    win32::ComPtr<IStream> stream;
    // TRUE makes the stream own its memory, so the stream has to live until the bytes have been
    // written to the file.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())))
        return false;
    // Serialising comes before WriteTheFile, so a document that cannot be saved throws before that
    // call.
    xml::Check(m_oDocument.SaveToStream(stream.Get()));
    ULONG size = 0;
    const std::optional<HGLOBAL> block = xml::StreamBytes::FindBlock(stream.Get(), size);
    if (!block)
        return false;
    // Declared after the stream and therefore destroyed before it, while the memory still exists.
    const xml::StreamBytes bytes(*block, size);
    if (!bytes.Bytes())
        Raise<ExceptionOutOfMemory>(kszSave);
    file.WriteTheFile(ByteBuffer(bytes.Bytes(), bytes.Count()), SimpleFile::FAAE_LEAVE_ATTRIBUTES);
    return true;
}

CVString MicrosoftXmlParser::formatCOMExceptionDisplayString(_com_error& error)
{
    xml::UniqueBstr source;
    xml::UniqueBstr description;
    // ErrorInfo returns a reference that the caller must release, and this pointer takes it over.
    const win32::ComPtr<IErrorInfo> information(error.ErrorInfo());
    if (information)
    {
        // The results go unchecked, since a missing source or description should not stop the rest
        // of the message.
        information->GetSource(source.Put());
        information->GetDescription(description.Put());
    }
    // The format takes plain pointers, hence the casts. The temporary strings behind them last
    // until the whole call has finished.
    return CVString::FormatString(L"_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'",
                                  static_cast<unsigned long>(error.Error()),
                                  static_cast<const wchar_t*>(win32::ComErrorMessage(error.Error())),
                                  static_cast<const wchar_t*>(xml::TextOf(source.Get())),
                                  static_cast<const wchar_t*>(xml::TextOf(description.Get())));
}
