#include "utilities/utilitiesdll/crypto/internal/DataProtection.h"

#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

DATA_BLOB BlobOf(const ByteBuffer& bytes)
{
    return {static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : const_cast<BYTE*>(bytes.data())};
}

ByteBuffer TakeOver(const DATA_BLOB& result)
{
    const win32::UniqueLocal<BYTE> owner(result.pbData);
    return ByteBuffer(result.pbData, result.cbData);
}

} // namespace

std::optional<ByteBuffer> ProtectForUser(const ByteBuffer& bytes, const wchar_t* description, DATA_BLOB* entropy)
{
    // Even no bytes need an address.
    BYTE none = 0;
    DATA_BLOB input = bytes.empty() ? DATA_BLOB{0, &none} : BlobOf(bytes);
    DATA_BLOB result{};
    if (!::CryptProtectData(&input, description, entropy, nullptr, nullptr, 0, &result))
        return std::nullopt;
    return TakeOver(result);
}

std::optional<ByteBuffer> Unprotect(const ByteBuffer& blob, DATA_BLOB* entropy)
{
    DATA_BLOB input = BlobOf(blob);
    DATA_BLOB result{};
    if (!::CryptUnprotectData(&input, nullptr, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &result))
        return std::nullopt;
    return TakeOver(result);
}
