#pragma once

#include "utilities/compression/CabContext.h"

// Makes a cabinet that holds one file. Call the steps in the order given; each throws ExceptionCompression.
class Q4UTIL_API CabCompressionContext : public CabContext
{
public:
    CabCompressionContext(CabAbstractFile& source, CabAbstractFile& cabinet);
    ~CabCompressionContext() override;

    CVString GetErrorTypeString(int code) const override;

    void OpenCabinetContext();
    void AddFile();
    void FlushFolder();
    void FlushCabinet();
    void CloseCabinetContext(bool raise);

protected:
    // The callbacks of FCI, with its conventions. One that throws counts as having failed.
    virtual int DoFciFilePlaced(CCAB* parameters, char* name, long size, BOOL continuation);
    virtual INT_PTR DoFciOpen(char* name, int flags, int mode, int* error);
    virtual UINT DoFciRead(INT_PTR handle, void* buffer, UINT count, int* error);
    virtual UINT DoFciWrite(INT_PTR handle, void* buffer, UINT count, int* error);
    virtual int DoFciClose(INT_PTR handle, int* error);
    virtual long DoFciSeek(INT_PTR handle, long offset, int origin, int* error);
    virtual int DoFciDelete(char* name, int* error);
    virtual BOOL DoFciGetTempFile(char* name, int size);
    virtual BOOL DoFciGetNextCabinet(CCAB* parameters, ULONG previousSize);
    virtual INT_PTR DoFciGetOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* error);
    virtual long DoFciGetStatus(UINT type, ULONG size1, ULONG size2);

private:
    bool Wrote(bool result) const;
    CabFileObjectManager::Holder FileNamed(const char* name);
    CabFileObjectManager::Holder FileOf(INT_PTR handle);

    CCAB m_oParameters{};
    HFCI m_hFci = nullptr;
};
