#pragma once

#include "environment/product/ProductData.h"

#include <string_view>

namespace product
{

// The row of an ampersand command, from '&' to ';' ("&esc;"); null for one that the table lacks.
const ProductData::AMPCMD* FindAmpCommand(std::wstring_view name);

} // namespace product
