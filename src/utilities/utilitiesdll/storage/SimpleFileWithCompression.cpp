#include "utilities/utilitiesdll/storage/SimpleFileWithCompression.h"

#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

SimpleFileWithCompression::SimpleFileWithCompression(const CVString& fullPath, _CharacterEncodingMode mode)
    : SimpleFileWithCrc(fullPath, mode)
{
}

SimpleFileWithCompression::~SimpleFileWithCompression() = default;

void SimpleFileWithCompression::ReadTheFile(ByteBuffer& out, unsigned long limit)
{
    ByteBuffer state;
    SimpleFileWithCrc::ReadTheFile(state, limit);
    if (!CabCompressedBuffer::CreateWithBufferState(state)->GetOriginalDataOfRecordedSize(out))
        Raise<ExceptionReadFile>(L"SimpleFileWithCompression::ReadTheFile");
}

void SimpleFileWithCompression::WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum)
{
    CabCompressedBuffer compressed;
    compressed.Store(bytes);
    WriteFrame(compressed.GetCompressedBufferState(), kdwIsCompressedFlag);
}
