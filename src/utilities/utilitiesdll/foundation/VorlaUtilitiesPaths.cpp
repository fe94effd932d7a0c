// VorlaUtilities: paths and file names.

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

CVString VorlaUtilities::getModuleName(HINSTANCE module)
{
    wchar_t path[MAX_PATH + 1]{};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

CVString VorlaUtilities::getFileNameFromFullPath(const CVString& path)
{
    return path.Mid(path.ReverseFind(L'\\') + 1);
}
