#include "utilities/utilitiesdll/configuration/XMLConfigFileManager.h"

#include "environment/print/Printer.h"
#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/debuggingandexceptions/ProcmonDiagnostics.h"
#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/DataCache.h"
#include "utilities/xmlparser/MicrosoftXmlParser.h"

namespace
{

constexpr wchar_t kszCacheKey[] = L"XMLConfiguration";
constexpr DWORD kdwCacheSeed = 0xFFFFFFFF;
constexpr wchar_t kszModelValue[] = L"Model";
constexpr wchar_t kszQueueValue[] = L"Queue";
constexpr wchar_t kszTimeLowValue[] = L"TimeLow";
constexpr wchar_t kszTimeHighValue[] = L"TimeHigh";
constexpr wchar_t kszDataValue[] = L"Data";

constexpr wchar_t kszAnySystemId[] = L"xxx";
constexpr wchar_t kszChangeCounter[] = L"PRCONFIGChg";
constexpr wchar_t kszConfigurationKey[] = L"Configuration";
constexpr wchar_t kszShowParseErrorsValue[] = L"ShowParseErrors";
constexpr wchar_t kszParseErrorCaption[] = L"Configuration File Parse Error";
constexpr wchar_t kszUnknownParseError[] = L"Unknown error parsing Configuration File";

bool HasPrinter(HANDLE printer)
{
    return printer && printer != INVALID_HANDLE_VALUE;
}

bool IsStamp(long low, long high, const FILETIME& time)
{
    return low != 0 && high != 0 && static_cast<DWORD>(low) == time.dwLowDateTime &&
           static_cast<DWORD>(high) == time.dwHighDateTime;
}

} // namespace

XMLConfigFileManager::XMLConfigFileManager(const CVString& printerName) : m_csPrinterName(printerName)
{
    try
    {
        m_pPrinter = std::make_unique<Printer>(printerName, false);
        const HANDLE handle = m_pPrinter->GetPrinterHandle();
        m_hPrinter = HasPrinter(handle) ? handle : INVALID_HANDLE_VALUE;
        MakeDataCache();
    }
    catch (const ExceptionDataCacheFailure&)
    {
    }
}

XMLConfigFileManager::XMLConfigFileManager(void* printer) : m_hPrinter(printer)
{
    try
    {
        m_pPrinter = std::make_unique<Printer>(printer);
        m_pPrinter->GetPrinterName(printer, m_csPrinterName);
        MakeDataCache();
    }
    catch (const ExceptionDataCacheFailure&)
    {
    }
}

XMLConfigFileManager::XMLConfigFileManager(XMLConfigFileManager& other)
    : m_hPrinter(other.m_hPrinter), m_csPrinterName(other.m_csPrinterName), m_pPrinter(std::move(other.m_pPrinter)),
      m_pDataCache(std::move(other.m_pDataCache))
{
}

XMLConfigFileManager& XMLConfigFileManager::operator=(XMLConfigFileManager& other)
{
    if (this == &other)
        return *this;
    m_pDataCache.reset();
    m_pPrinter.reset();
    m_hPrinter = other.m_hPrinter;
    m_csPrinterName = other.m_csPrinterName;
    m_pPrinter = std::move(other.m_pPrinter);
    m_pDataCache = std::move(other.m_pDataCache);
    return *this;
}

XMLConfigFileManager::~XMLConfigFileManager()
{
    m_pDataCache.reset();
    m_pPrinter.reset();
}

void XMLConfigFileManager::MakeDataCache()
{
    m_pDataCache = std::make_unique<DataCache>(HKEY_CURRENT_USER, CVString(kszCacheKey), kdwCacheSeed, true);
}

bool XMLConfigFileManager::GetCommonConfigurationData(ByteBuffer& output, const CVString& modelName,
                                                      const CVString& queueName, bool checkForNewFile)
{
    // What the caller's buffer held must never pass for policy.
    output.clear();
    if (m_csPrinterName.IsEmpty())
        m_csPrinterName = queueName;
    DefaultsConfigurationManager defaults;
    ByteBuffer file;
    const auto source = defaults.GetCommonFeatureDefaults(queueName, file, checkForNewFile);
    if (source == DefaultsConfigurationManager::NoCommonDefaults ||
        source == DefaultsConfigurationManager::CommonDefaultsFileRemoved)
    {
        ClearCache();
        return false;
    }
    const FILETIME fileTime = TimeOfTheBytes(defaults, queueName);
    if (source == DefaultsConfigurationManager::CommonDefaultsFromCache && m_pDataCache &&
        m_pDataCache->GetCachedStringValue(kszModelValue, L"", nullptr) == modelName &&
        m_pDataCache->GetCachedStringValue(kszQueueValue, L"", nullptr) == queueName &&
        IsStamp(m_pDataCache->GetCachedLongValue(kszTimeLowValue, 0, nullptr),
                m_pDataCache->GetCachedLongValue(kszTimeHighValue, 0, nullptr), fileTime))
    {
        m_pDataCache->GetCachedBytesValue(kszDataValue, output, nullptr, false);
        return !output.empty();
    }
    if (!ParseConfigurationFile(file, output, modelName, queueName))
    {
        ClearCache();
        return false;
    }
    if (m_pDataCache)
        KeepResult(modelName, queueName, fileTime, output);
    return !output.empty();
}

void XMLConfigFileManager::KeepResult(const CVString& modelName, const CVString& queueName, const FILETIME& fileTime,
                                      const ByteBuffer& output)
{
    // The stamp goes first and comes back last, so that a failed write in between never lets the earlier result,
    // perhaps another printer's, pass for this one.
    m_pDataCache->DeleteCache(kszTimeLowValue, false);
    m_pDataCache->DeleteCache(kszTimeHighValue, false);
    const auto keepText = [&](const wchar_t* name, const CVString& text) {
        // The cache refuses an empty text, and an earlier one must not stay.
        if (text.IsEmpty())
            m_pDataCache->DeleteCache(name, false);
        else
            m_pDataCache->SetCachedValue(name, text, false);
    };
    keepText(kszModelValue, modelName);
    keepText(kszQueueValue, queueName);
    if (output.empty())
        m_pDataCache->DeleteCache(kszDataValue, false);
    else if (!m_pDataCache->SetCachedValue(kszDataValue, output, false))
        return;
    m_pDataCache->SetCachedValue(kszTimeLowValue, static_cast<long>(fileTime.dwLowDateTime), false);
    m_pDataCache->SetCachedValue(kszTimeHighValue, static_cast<long>(fileTime.dwHighDateTime), false);
}

bool XMLConfigFileManager::ParseConfigurationFile(const ByteBuffer& file, ByteBuffer& output, const CVString& modelName,
                                                  const CVString& queueName)
{
    try
    {
        MicrosoftXmlParser parser(kszAnySystemId, false);
        ByteBuffer bytes = file;
        parser.parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
        const std::unique_ptr<XmlDomNode> root = parser.getDocument()->getDocumentElement()->getNode();
        XMLConfigFileParser policy(modelName, queueName);
        policy.Parse(*root, output);
        // A reduced document that could not be written is no policy to keep.
        if (policy.OutputFailed())
            return false;
        IncrementNamedProcmonDiagnosticCounter(HasPrinter(m_hPrinter) ? m_hPrinter : INVALID_HANDLE_VALUE,
                                               kszChangeCounter);
        return true;
    }
    catch (const ExceptionXMLConfigurationFileParseFailed& exception)
    {
        ReportParseFailure(exception.GetExceptionMesage());
    }
    catch (...)
    {
        ReportParseFailure(kszUnknownParseError);
    }
    return false;
}

FILETIME XMLConfigFileManager::TimeOfTheBytes(DefaultsConfigurationManager& defaults, const CVString& queueName)
{
    // The copy may hold the bytes of a file from before an edit: a result made from them must not pass for the
    // edited file's.
    FILETIME time{};
    if (!defaults.GetCopiedConfigFileModifiedTime(queueName, time))
        defaults.GetConfigFileModifiedTime(time);
    return time;
}

void XMLConfigFileManager::ReportParseFailure(const CVString& text)
{
    // A box without an owner in a service would wait for ever.
    if (ShouldPopMessageBoxOnException() && !VorlaUtilities::MayBeANonInteractiveProcess())
        ::MessageBoxW(nullptr, text, kszParseErrorCaption, MB_OK);
}

bool XMLConfigFileManager::ShouldPopMessageBoxOnException()
{
    return User(HKEY_LOCAL_MACHINE, L"PrinterDriver")
        .GetUserDataBooleanFromRegistry(kszConfigurationKey, kszShowParseErrorsValue, false, true);
}

void XMLConfigFileManager::ClearCache()
{
    if (m_pDataCache)
        m_pDataCache->DeleteCache(kszDataValue, true);
}
