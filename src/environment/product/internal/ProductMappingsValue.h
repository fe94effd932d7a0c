#pragma once

#include "environment/product/MappingData.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <map>
#include <optional>
#include <vector>

// The plain block of "VProductData", before it is compressed: a 32-bit count of records, then for each its header and
// its data text, each a 16-bit byte length and the UTF-16 units without a terminator. Little-endian, in the order of
// the headers.
namespace product
{

// Nothing when a text is longer than its 16-bit length can say.
std::optional<ByteBuffer> WriteProductMappingsBlock(const std::map<CVString, CVString>& records);
// Throws ExceptionNotEnoughBytesForDesiredDataType when the block ends before its count of records.
std::vector<MappingData> ReadProductMappingsBlock(const ByteBuffer& block);

} // namespace product
