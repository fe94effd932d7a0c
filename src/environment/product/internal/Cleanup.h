#pragma once

#include "environment/product/ProductData.h"

#include <functional>
#include <winddiui.h>
#include <windows.h>

// What the clean-up steps share.
namespace product
{

// Printer events that the system's headers do not name.
inline constexpr int knPrinterEventAddConnectionNoUi = 9;
inline constexpr int knPrinterEventDeleteConnectionNoUi = 10;

// The entry of that key name, ignoring case; null when there is none.
const std::pair<CVString, bool>* FindInstalledPrinter(const ProductData::InstalledPrinters& printers,
                                                      const CVString& keyName);

// Runs the work on the target's root, with the identity that the target asks for, which is restored afterwards.
// False without running it when the target has no root or the root cannot be opened.
bool WithCleanupRoot(ProductData::CleanupTarget target, const std::function<bool(HKEY root)>& work);

// The sub-key names of a key, opened level by level and never through a link; none when it cannot be opened.
std::vector<CVString> SubKeyNames(HKEY parent, const CVString& path);

} // namespace product
