/*
 * Converts a four-part driver version to and from double words and bytes, and formats it as text.
 * The parts stay most significant first in each form, so bytes from GetVersionAsByteBuffer can be
 * read back by WalkBufferToGetDriverVersion.
 */
#include "utilities/utilitiesdll/foundation/DriverVersion.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <tuple>

// Set at compile time, so static initialisers elsewhere can read it in whatever order they run.
constinit const DriverVersion gkoCurrentBuildDriverVersion(5528, 1100, 0, 0);

DriverVersion::DriverVersion(long high, long low) : DriverVersion(HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low))
{
}

void DriverVersion::GetWordComponents(unsigned short& w0, unsigned short& w1, unsigned short& w2,
                                      unsigned short& w3) const
{
    // tuple_cat turns the array into a tuple, which can be assigned to the tied references.
    std::tie(w0, w1, w2, w3) = std::tuple_cat(m_awParts);
}

void DriverVersion::GetLongComponents(long& high, long& low) const
{
    const auto [w0, w1, w2, w3] = m_awParts;
    // MAKELONG takes the low word first, so the more significant part comes second: 5528 and 1100
    // give 0x1598044C.
    high = MAKELONG(w1, w0);
    low = MAKELONG(w3, w2);
}

DriverVersion DriverVersion::WalkBufferToGetDriverVersion(unsigned char*& cursor, unsigned int& remaining)
{
    // Tested once for all four words, as a shortage found inside the loop would come after some
    // words were already consumed.
    if (remaining < sizeof(m_awParts))
        Raise<ExceptionNotEnoughBytesForDesiredDataType>(L"DriverVersion::WalkBufferToGetDriverVersion");

    DriverVersion version;
    for (unsigned short& part : version.m_awParts)
        part = ByteBuffer::WalkBufferToGetWord(cursor, remaining);
    return version;
}

ByteBuffer DriverVersion::GetVersionAsByteBuffer() const
{
    ByteBuffer bytes;
    for (const unsigned short part : m_awParts)
        bytes.append(ByteBuffer::createFromWordValue(part));
    return bytes;
}

CVString DriverVersion::GetVersionDisplayString() const
{
    const auto [w0, w1, w2, w3] = m_awParts;
    // The first part splits at thousands, the others at hundreds. As w3 % 100 is dropped,
    // different versions can show the same text; the dump adds the raw parts to tell them apart.
    return CVString::FormatString(L"%ld.%ld.%ld.%ld.%ld.%ld.%ld", w0 / 1000, w0 % 1000, w1 / 100, w1 % 100, w2 / 100,
                                  w2 % 100, w3 / 100);
}

CVString DriverVersion::GetDumpDisplayString() const
{
    const auto [w0, w1, w2, w3] = m_awParts;
    return CVString::FormatString(L"%s [%ld, %ld, %ld, %ld (0x%lx, 0x%lx, 0x%lx, 0x%lx)]",
                                  GetVersionDisplayString().GetLpcwstr(), w0, w1, w2, w3, w0, w1, w2, w3);
}
