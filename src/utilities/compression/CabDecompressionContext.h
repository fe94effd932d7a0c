#pragma once

#include "utilities/compression/CabContext.h"

#include <climits>
#include <fdi.h>

// Unpacks the file of a cabinet that has the target's name, and skips any other. Call the steps in the order given;
// each throws ExceptionCompression.
class Q4UTIL_API CabDecompressionContext : public CabContext
{
public:
    CabDecompressionContext(CabAbstractFile& cabinet, CabAbstractFile& target);
    ~CabDecompressionContext() override;

    CVString GetErrorTypeString(int code) const override;

    void OpenCabinetContext();
    // Throws ExceptionFileOperationCompression when the cabinet cannot be opened or closed, and ExceptionCompression
    // for a cabinet that is not whole and sound: one of a set, with reserved areas, of another compression than
    // MSZIP, with data blocks that lie otherwise than the system's compressor lays them out (one folder's run after
    // the other, from the end of the file table to the end of the cabinet), or with a data block that is out of
    // bounds, fails its checksum or does not expand to its size. Only a cabinet that passes is handed to the system,
    // whose decompressor trusts what it is given. Returns false, having expanded nothing and shown the system
    // nothing, for a cabinet whose data blocks claim more plain bytes than the largest size given.
    bool ValidateCabinet(unsigned long long largestPlainSize = ULLONG_MAX);
    // Fails for a cabinet that is one of a set.
    void DecompressCabinetFile();
    void CloseCabinetContext(bool raise);

protected:
    // The notifications of FDI, with its conventions. One that throws ends the copy.
    virtual INT_PTR DoFdiNotify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification);

private:
    HFDI m_hFdi = nullptr;
};
