#include "environment/product/internal/ProductMappingsValue.h"

namespace
{

bool AppendText(ByteBuffer& block, const CVString& text)
{
    return ByteBuffer(text).persistToByteStream(block);
}

CVString WalkText(unsigned char*& cursor, unsigned int& remaining)
{
    ByteBuffer units;
    units.initializeFromByteStream(cursor, remaining);
    return units.getAsStringValue();
}

} // namespace

namespace product
{

std::optional<ByteBuffer> WriteProductMappingsBlock(const std::map<CVString, CVString>& records)
{
    ByteBuffer block = ByteBuffer::createFromLongValue(static_cast<long>(records.size()));
    for (const auto& [header, data] : records)
    {
        if (!AppendText(block, header) || !AppendText(block, data))
            return std::nullopt;
    }
    return block;
}

std::vector<MappingData> ReadProductMappingsBlock(const ByteBuffer& block)
{
    auto [cursor, remaining] = block.StartWalk();
    // The count is stored, so it is checked against what is left as each record is read, not trusted ahead.
    const unsigned long count = static_cast<unsigned long>(ByteBuffer::WalkBufferToGetLong(cursor, remaining));
    std::vector<MappingData> records;
    for (unsigned long index = 0; index < count; ++index)
    {
        const CVString header = WalkText(cursor, remaining);
        CVString data = WalkText(cursor, remaining);
        records.emplace_back(header, CVString()).SetMapData(data);
    }
    return records;
}

} // namespace product
