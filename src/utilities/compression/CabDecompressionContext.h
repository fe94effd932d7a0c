#pragma once

#include "utilities/compression/CabContext.h"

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
    // Throws ExceptionFileOperationCompression when the cabinet cannot be opened or closed.
    void ValidateCabinet();
    // Fails for a cabinet that is one of a set.
    void DecompressCabinetFile();
    void CloseCabinetContext(bool raise);

protected:
    // The notifications of FDI, with its conventions. One that throws ends the copy.
    virtual INT_PTR DoFdiNotify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification);

private:
    HFDI m_hFdi = nullptr;
};
