/*
 * Supplies what Raise puts into an exception: the source path with backslashes, which
 * VorlaException splits on, and the calling thread's contexts.
 */
#include "utilities/debuggingandexceptions/internal/Raise.h"

#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"

CVString RaiseSite::File() const
{
    CVString file(m_pszFile);
    file.Replace(L'/', L'\\');
    return file;
}

const ExecutionContextStack* ContextsOfThisThread()
{
    return &UtilitiesDllPerThreadStorage::GetExecutionContextStack();
}
