#pragma once

#include "utilities/utilitiesdll/storage/SimpleFileWithCrc.h"

// A framed file whose payload is the state of a CabCompressedBuffer. That class's exceptions pass through.
class Q4UTIL_API SimpleFileWithCompression : public SimpleFileWithCrc
{
public:
    explicit SimpleFileWithCompression(const CVString& fullPath, _CharacterEncodingMode mode = CEM_AS_STORED);
    ~SimpleFileWithCompression() override;

    // The limit applies to the payload as stored. Throws ExceptionReadFile also when the expanded data does not have
    // the recorded size.
    void ReadTheFile(ByteBuffer& out, unsigned long limit = 0) override;
    void WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES) override;
};
