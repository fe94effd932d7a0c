#pragma once

#include "utilities/utilitiesdll/configuration/DefaultsConfigurationManager.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <concepts>
#include <memory>
#include <windows.h>

class DataCache;
class Printer;

// The reduced policy document (see XMLConfigFileParser) of the administrator's common configuration file for one
// printer. The file's bytes come from DefaultsConfigurationManager; they are parsed only when the file, the model or
// the queue changed. The last result is kept in the user's data cache "XMLConfiguration", one for all printers, with
// the model, the queue and the last-write time of the file whose bytes it was made from.
//
// The mobile edition's policy, which depends on no model or queue, is kept in the low-rights storage
// "GrxConfiguration" of the printer.
//
// A parse failure never leaves as an exception; with the machine's "ShowParseErrors" set it is shown in a message
// box, except in a process where nobody may see one. The file exceptions of reading the configuration file itself
// pass through. One object belongs to one thread at a time.
class Q4UTIL_API XMLConfigFileManager
{
public:
    // Without a data cache, when it cannot be made, results are not kept.
    explicit XMLConfigFileManager(const CVString& printerName);
    explicit XMLConfigFileManager(void* printer);
    // A name in a buffer of wchar_t, which would otherwise convert to a printer's handle; a null pointer constant still
    // does.
    template <std::same_as<wchar_t> Char>
    explicit XMLConfigFileManager(Char* printerName) : XMLConfigFileManager(CVString(printerName))
    {
    }
    // Both copy the handle and the name, and move the printer and the data cache.
    XMLConfigFileManager(XMLConfigFileManager& other);
    XMLConfigFileManager& operator=(XMLConfigFileManager& other);
    virtual ~XMLConfigFileManager();

    // The output becomes the reduced document for the model and queue; true when it is not empty. No file, a
    // removed file or a failed parse clears the cache.
    bool GetCommonConfigurationData(ByteBuffer& output, const CVString& modelName, const CVString& queueName,
                                    bool checkForNewFile);
    // Forgets the kept result.
    void ClearCache();
    // The mobile edition's reduced document: 1 when the policy changed, 2 when it is the one kept, 0 when there is
    // none. A file dated before the kept stamp is not parsed.
    DefaultsConfigurationManager::CommonDefaultsSource GetGrxConfigData(ByteBuffer& output, const CVString& queueName);

protected:
    bool ParseConfigurationFile(const ByteBuffer& file, ByteBuffer& output, const CVString& modelName,
                                const CVString& queueName);
    bool ShouldPopMessageBoxOnException();

private:
    // The last-write time of the file whose bytes the defaults handed out; zero when unknown.
    static FILETIME TimeOfTheBytes(DefaultsConfigurationManager& defaults, const CVString& queueName);
    void MakeDataCache();
    void ReportParseFailure(const CVString& text);
    void KeepResult(const CVString& modelName, const CVString& queueName, const FILETIME& fileTime,
                    const ByteBuffer& output);

    HANDLE m_hPrinter = INVALID_HANDLE_VALUE;
    CVString m_csPrinterName;
    std::unique_ptr<Printer> m_pPrinter;
    std::unique_ptr<DataCache> m_pDataCache;
};
