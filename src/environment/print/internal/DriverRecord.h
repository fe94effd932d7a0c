#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <windows.h>

// The bytes from a pointer of a spooler's record to the end of the record's buffer; 0 when it points elsewhere.
size_t BytesLeftAt(const ByteBuffer& buffer, const void* pointer);

// Makes a DRIVER_INFO record that the spooler filled only in part safe to read, and marks its name.
void RepairDriverRecord(ByteBuffer& buffer, DWORD level);
