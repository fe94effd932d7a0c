#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <array>

// A version of the driver family: four 16-bit parts, the most significant first. It is stored as four little-endian
// words in that order.
class Q4UTIL_API DriverVersion
{
public:
    constexpr DriverVersion() = default;
    constexpr DriverVersion(unsigned short w0, unsigned short w1, unsigned short w2, unsigned short w3)
        : m_awParts{w0, w1, w2, w3}
    {
    }
    // The two double words of a file version.
    DriverVersion(long high, long low);

    void GetWordComponents(unsigned short& w0, unsigned short& w1, unsigned short& w2, unsigned short& w3) const;
    void GetLongComponents(long& high, long& low) const;

    // Throws ExceptionNotEnoughBytesForDesiredDataType, without moving the cursor, when too little remains.
    static DriverVersion WalkBufferToGetDriverVersion(unsigned char*& cursor, unsigned int& remaining);
    ByteBuffer GetVersionAsByteBuffer() const;

    bool operator==(const DriverVersion& other) const { return m_awParts == other.m_awParts; }
    bool operator<(const DriverVersion& other) const { return m_awParts < other.m_awParts; }

    // Seven numbers: {5528, 1100, 0, 0} is "5.528.11.0.0.0.0". The last two digits of the last part are not shown.
    CVString GetVersionDisplayString() const;
    CVString GetDumpDisplayString() const;

private:
    std::array<unsigned short, 4> m_awParts{};
};

// The version of this build, which persistent data records.
extern Q4UTIL_API const DriverVersion gkoCurrentBuildDriverVersion;
