#include "ProductFixture.h"

#include "utilities/compression/CabCompressedBuffer.h"

namespace
{

// Reads one text of the block: a 16-bit byte count and UTF-16 units.
CVString TakeText(const ByteBuffer& block, size_t& offset)
{
    const size_t bytes = block.at(offset) | block.at(offset + 1) << 8;
    offset += 2;
    const CVString text(reinterpret_cast<const wchar_t*>(block.data() + offset), static_cast<int>(bytes / 2));
    offset += bytes;
    return text;
}

} // namespace

InstalledProduct::InstalledProduct(const CVString& productId)
    : m_csDcpFolder(m_oPrinter.Driver().Folder() + L"\\Vorla\\Product Data\\Public\\DCPs\\q4" + productId + L"QN\\V5.0")
{
    m_oPrinter.SetText(L"vProdUID", productId);
}

void InstalledProduct::Write(const CVString& relativePath, std::string_view text) const
{
    WriteBytes(m_csDcpFolder + L'\\' + relativePath, Bytes(text));
}

void InstalledProduct::Publish() const
{
    ProductData(Handle(), {}, ProductData::MT_STORED_PRODUCT_ID, {}).UpdateRegistryMappings({}, true);
}

ProductData InstalledProduct::Identify(const CVString& model) const
{
    return ProductData(Handle(), model, ProductData::MT_MODEL_NAME_ONLY, {});
}

ByteBuffer InstalledProduct::StoredBlock() const
{
    const auto value = m_oPrinter.Data(L"VProductData");
    if (!value)
        return {};
    ByteBuffer block;
    CabCompressedBuffer::UncompressBuffer(*value, block);
    return block;
}

std::optional<std::map<CVString, CVString>> InstalledProduct::StoredRecords() const
{
    if (!m_oPrinter.Data(L"VProductData"))
        return std::nullopt;
    const ByteBuffer block = StoredBlock();
    std::map<CVString, CVString> records;
    size_t offset = 4;
    for (unsigned long count = block.getAsLongValue(); count > 0; --count)
    {
        CVString header = TakeText(block, offset);
        records[header] = TakeText(block, offset);
    }
    EXPECT_EQ(offset, block.size());
    return records;
}

ByteBuffer PythonProductBlock(const std::map<CVString, CVString>& records)
{
    const TempFolder folder;
    CVString listing;
    for (const auto& [header, data] : records)
        listing += header + L'\n' + data + L'\n';
    WriteBytes(folder / L"records.txt", ByteBuffer(listing));
    // Sorted by UTF-16 code units, as the library stores them.
    constexpr wchar_t kszScript[] = LR"(
import struct, sys
lines = open(sys.argv[1], encoding='utf-16-le').read().split('\n')[:-1]
records = sorted(zip(lines[0::2], lines[1::2]), key=lambda pair: pair[0].encode('utf-16-be'))
block = struct.pack('<I', len(records))
for header, data in records:
    for text in (header, data):
        units = text.encode('utf-16-le')
        block += struct.pack('<H', len(units)) + units
open(sys.argv[2], 'wb').write(block)
)";
    EXPECT_EQ(RunHostCommand({L"python3", L"-c", kszScript, HostPath(folder / L"records.txt"),
                              HostPath(folder.Path()) + L"/block.bin"}),
              0);
    return ReadBytes(folder / L"block.bin");
}
