#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// The name by which a printer's stored data goes. For the hidden printer that renders for a remote one, that is the
// remote printer's "\\server\printer" without the server's domain, if the handle tells it; otherwise the name given.
CVString ResolveHiddenPrinterName(const CVString& name, HANDLE printer);
