#pragma once

#include "utilities/utilitiesdll/storage/SimpleFile.h"

// A whole file in a frame that shows damage:
//
//   CRC-32 of the payload (4)   flags (4)   payload
//
// The flags are written but never read: each class takes the payload for its own kind.
class Q4UTIL_API SimpleFileWithCrc : public SimpleFile
{
public:
    static const unsigned long kdwIsCompressedFlag;

    explicit SimpleFileWithCrc(const CVString& fullPath, _CharacterEncodingMode mode = CEM_AS_STORED);
    ~SimpleFileWithCrc() override;

    // The payload, which the limit applies to. Throws ExceptionReadFile when it is damaged, and also when it is empty.
    void ReadTheFile(ByteBuffer& out, unsigned long limit = 0) override;
    // Always throws ExceptionReadFile.
    void ReadFromTheFile(unsigned long shareMode, unsigned long offset, unsigned long count, ByteBuffer& out) override;
    // The action is ignored: a read-only file stays so.
    void WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES) override;
    // Always throws ExceptionWriteFile.
    void WriteToTheFile(unsigned long shareMode, unsigned long offset, unsigned long count, const unsigned char* bytes,
                        FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES) override;

protected:
    void WriteFrame(const ByteBuffer& payload, unsigned long flags);
};
