#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <memory>
#include <windows.h>

// The record of one open handle of a CabAbstractFile.
class Q4UTIL_API CabAbstractOpenFileInstance
{
public:
    virtual ~CabAbstractOpenFileInstance();
    virtual std::unique_ptr<CabAbstractOpenFileInstance> Clone() const = 0;
    // True for a record of the same class with the same content.
    virtual bool operator==(const CabAbstractOpenFileInstance& other) const = 0;
    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    INT_PTR GetHandle() const { return m_hFile; }

protected:
    explicit CabAbstractOpenFileInstance(INT_PTR handle) : m_hFile(handle) {}

private:
    INT_PTR m_hFile;
};

// A handle of a file in memory, with its own position.
class Q4UTIL_API CabOpenBufferAsFileInstance : public CabAbstractOpenFileInstance
{
public:
    explicit CabOpenBufferAsFileInstance(INT_PTR handle) : CabAbstractOpenFileInstance(handle) {}

    // The clone starts at position 0.
    std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override;
    bool operator==(const CabAbstractOpenFileInstance& other) const override;

    unsigned long GetPosition() const { return m_dwPosition; }
    void SetPosition(unsigned long position) { m_dwPosition = position; }

private:
    unsigned long m_dwPosition = 0;
};

// A descriptor of the C runtime.
class Q4UTIL_API CabOpenFileInstance : public CabAbstractOpenFileInstance
{
public:
    explicit CabOpenFileInstance(INT_PTR descriptor) : CabAbstractOpenFileInstance(descriptor) {}

    std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override;
    bool operator==(const CabAbstractOpenFileInstance& other) const override;
};
