#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// The application for which the driver works, which need not be the process that loaded it. Nothing is remembered:
// every answer is worked out anew. Paths and file names are in lower case.
class Q4UTIL_API Application
{
public:
    // From where the driver's dialogs were opened, as far as the foreground window tells.
    enum ExplorerContext : int
    {
        EC_PRINTING_DEFAULTS = 0,
        EC_PRINTING_PREFERENCES = 1,
        EC_APPLICATION = 2,
        EC_SHELL_PRINTING = 3,
    };

    virtual ~Application();

    // The process's own executable.
    CVString GetCallingApplicationPathAndFilename() const;
    CVString GetCallingApplicationFilenameWithoutExtension() const;

    // The same, but the client's executable in splwow64.exe, and the rest of the command line in rundll32.exe.
    CVString GetCallingApplicationOrDllPathAndFilename() const;
    CVString GetCallingApplicationFilename() const;
    CVString GetCallingApplicationFilenameWithoutExtensionOrSpaces() const;
    // Such as "5.1.2.3"; empty when the file has no version.
    CVString GetCallingApplicationOrDllVersionString() const;
    // False, without a message, when either could not be had.
    static bool GetApplicationNameAndVersionForVpif(CVString& name, CVString& version);

    // What a file's version resource calls it, in the user's language if possible. The calling application stands in
    // for a file without the resource; empty when it has none either. Throws ExceptionApplicationFailure for an empty
    // path and for a resource that names nothing.
    CVString GetCallingApplicationDescription(const CVString& path) const;
    CVString GetCallingApplicationDescription() const;

    // These two take a file name in any case.
    static bool IsApplicationFromAdobeAcrobatFamily(CVString name);
    static bool IsApplicationMicrosoftWord(CVString name);
    // Both tell whether the photo printing wizard is loaded.
    static bool IsCallingApplicationUsingPhotoWizDll();
    static bool DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml();
    static bool IsCallingApplicationTheBoundsCheckerTestApp();
    bool IsMsBinderTempSpoolFile(CVString path) const;

    // The flag decides for a window of the management console that is not recognised: defaults when it is set.
    static ExplorerContext GetDriverDefaultsContext(bool consoleMeansDefaults);
    static ExplorerContext GetDriverDefaultsContext(const CVString& name, bool consoleMeansDefaults);
};
