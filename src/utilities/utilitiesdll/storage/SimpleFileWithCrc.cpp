#include "utilities/utilitiesdll/storage/SimpleFileWithCrc.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr unsigned long kdwHeaderSize = 8;
constexpr unsigned long kdwNoFlags = 0;

long CrcFrom(const ByteBuffer& bytes, unsigned long offset)
{
    return static_cast<long>(Crc32::GetCrc(bytes.data() + offset, static_cast<unsigned long>(bytes.size() - offset)));
}

} // namespace

const unsigned long SimpleFileWithCrc::kdwIsCompressedFlag = 1;

SimpleFileWithCrc::SimpleFileWithCrc(const CVString& fullPath, _CharacterEncodingMode mode) : SimpleFile(fullPath, mode)
{
}

SimpleFileWithCrc::~SimpleFileWithCrc() = default;

void SimpleFileWithCrc::ReadTheFile(ByteBuffer& out, unsigned long limit)
{
    SimpleFile::ReadTheFile(out, limit == 0 ? 0 : std::min(limit, ULONG_MAX - kdwHeaderSize) + kdwHeaderSize);
    if (out.size() <= kdwHeaderSize || out.getAsLongValue() != CrcFrom(out, kdwHeaderSize))
        Raise<ExceptionReadFile>(L"SimpleFileWithCrc::ReadTheFile");
    out.erase(out.begin(), out.begin() + kdwHeaderSize);
}

void SimpleFileWithCrc::ReadFromTheFile(unsigned long, unsigned long, unsigned long, ByteBuffer&)
{
    Raise<ExceptionReadFile>(L"SimpleFileWithCrc::ReadFromTheFile");
}

void SimpleFileWithCrc::WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum)
{
    WriteFrame(bytes, kdwNoFlags);
}

void SimpleFileWithCrc::WriteToTheFile(unsigned long, unsigned long, unsigned long, const unsigned char*,
                                       FileAttributeActionEnum)
{
    Raise<ExceptionWriteFile>(L"SimpleFileWithCrc::WriteToTheFile");
}

void SimpleFileWithCrc::WriteFrame(const ByteBuffer& payload, unsigned long flags)
{
    ByteBuffer frame = ByteBuffer::createFromLongValue(CrcFrom(payload, 0));
    frame.append(ByteBuffer::createFromLongValue(static_cast<long>(flags))).append(payload);
    SimpleFile::WriteTheFile(frame, FAAE_LEAVE_ATTRIBUTES);
}
