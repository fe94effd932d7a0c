#pragma once

#include "utilities/utilitiesdll/win32/Fetch.h"

// Runs one of the spooler's enumerations, bool(BYTE* data, DWORD size, DWORD* needed, DWORD* found): a size query and
// one read. A failure leaves no records and a count of 0; a null count is one that changes nothing.
template <class Call>
bool EnumerateRecords(ByteBuffer& out, DWORD* count, Call&& call)
{
    if (!count)
        return false;
    *count = 0;
    out.clear();

    DWORD found = 0;
    auto records = win32::FetchGrowing(
        [&](BYTE* data, DWORD size, DWORD* needed) {
            found = 0;
            return call(data, size, needed, &found);
        },
        win32::knSizeQueryAndOneRead);
    if (!records)
        return false;
    out = std::move(records->Bytes());
    *count = found;
    return true;
}
