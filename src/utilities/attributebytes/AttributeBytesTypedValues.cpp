/*
 * Implements the display text, the encoding and the decoding of each kind of value. GetValueState
 * and WalkBufferToSetValue form a pair in each class: the reader takes the same fields in the same
 * order, moving the caller's cursor and remaining count along. Neither writes or reads the value's
 * own type code or its specified flag, though the date-time reader may clear the flag. Lengths
 * share one pair of helpers, and the texts share Described. The option value is the one that owns
 * a polymorphic object, so it spells out its copying.
 */
#include "utilities/attributebytes/AttributeBytesTypedValues.h"

#include "utilities/attributebytes/internal/States.h"
#include "utilities/utilitiesdll/foundation/Number.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <tuple>

using namespace attributebytes;

namespace
{

// Users quote these lines in their reports, so they do not follow the source.
constexpr RaiseSite koValueIdSite{L"AttributeBytesOptionValue::GetValueIdValue", 104};
constexpr RaiseSite koFeatureIdSite{L"AttributeBytesOptionValue::GetFeatureIdValue", 120};

// The end of 31 December 3000, 23:59:59 UTC: 376565 days of 86400 seconds, less one second.
constexpr long long kllLastSecondOfYear3000 = 32'535'215'999;
constexpr size_t kuShortestBlobNotShown = 80;

// The text that all values share, followed by this one's content.
template <class... Fields>
CVString Described(const AttributeBytesValue& value, const wchar_t* format, Fields... fields)
{
    // The qualified name switches off virtual dispatch. A plain call would reach the override that
    // called Described and recurse without end. The fields go into a printf-style format, so each
    // must have exactly the type its placeholder asks for.
    return value.AttributeBytesValue::GetDumpDisplayString(false) + L": " +
           VorlaUtilities::formatString(format, fields...);
}

ByteBuffer StateOfLength(const Dimension& length)
{
    const Number thousandths = length.GetValue(Dimension::DUE_1000THS_OF_MMS);
    return ByteBuffer::createFromLongValue(thousandths.GetLongValue(Number::kdRoundHalfUp));
}

// A double holds every 32-bit integer exactly, so reading adds no error to the rounding done when
// writing: 12346 comes back as 12346 thousandths, which is 12.346 mm.
Dimension WalkBufferToGetLength(unsigned char*& cursor, unsigned int& remaining)
{
    return {static_cast<double>(ByteBuffer::WalkBufferToGetLong(cursor, remaining)), Dimension::DUE_1000THS_OF_MMS};
}

} // namespace

// Creates an identifier at once because the methods below dereference m_poId without a test.
// Whatever sets the pointer has to leave an object in it.
AttributeBytesOptionValue::AttributeBytesOptionValue() : m_poId(std::make_unique<AttributeBytesListOfValuesItemId>()) {}

// The pointer is still empty when the body starts. Going through SetValue means that an empty
// argument throws here and no value without an identifier comes into being.
AttributeBytesOptionValue::AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> id, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified)
{
    SetValue(std::move(id));
}

AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesId& id, bool isSpecified)
    : AttributeBytesOptionValue(id.Clone(), isSpecified)
{
}

// Written out because a unique_ptr cannot be copied; Clone of the value relies on it. Declaring
// the copy operations also suppresses the implicit moves, so std::move on an option value copies
// and leaves the source its identifier.
AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesOptionValue& other)
    : AttributeBytesOptionValue(other.GetValue(), other.IsSpecified())
{
}

AttributeBytesOptionValue& AttributeBytesOptionValue::operator=(const AttributeBytesOptionValue& other)
{
    // Saves a needless clone; SetValue would cope with its own identifier as well.
    if (this != &other)
    {
        // The identifier goes first: if cloning throws, neither it nor the flag has changed.
        SetValue(other.GetValue());
        SetIsSpecified(other.IsSpecified());
    }
    return *this;
}

// Takes ownership. References obtained from GetValue before this call no longer refer to a living
// identifier.
void AttributeBytesOptionValue::SetValue(std::unique_ptr<AttributeBytesId> id)
{
    Adopt(m_poId, std::move(id), L"AttributeBytesOptionValue::SetValue");
}

void AttributeBytesOptionValue::SetValue(const AttributeBytesId& id)
{
    // The clone is finished before the old identifier is destroyed, so id may be the very one held
    // here, and a clone that throws leaves the old one in place.
    m_poId = id.Clone();
}

// The reference points into this value and lasts until the identifier is replaced. A default
// option value holds an item identifier, so this and GetFeatureIdValue both throw for it.
const AttributeBytesValueId& AttributeBytesOptionValue::GetValueIdValue() const
{
    return CheckedCast<const AttributeBytesValueId>(GetValue(), koValueIdSite);
}

const AttributeBytesFeatureId& AttributeBytesOptionValue::GetFeatureIdValue() const
{
    return CheckedCast<const AttributeBytesFeatureId>(GetValue(), koFeatureIdSite);
}

bool AttributeBytesOptionValue::operator==(const AttributeBytesOptionValue& other) const
{
    // What the base class compares counts for equality but not for operator<, so two values of
    // which neither is less need not be equal.
    return AttributeBytesValue::operator==(other) && m_poId->IsEqual(*other.m_poId);
}

bool AttributeBytesOptionValue::operator<(const AttributeBytesOptionValue& other) const
{
    return m_poId->LessThan(*other.m_poId);
}

CVString AttributeBytesOptionValue::GetDumpDisplayString(bool detailed) const
{
    // The temporary string lives until the whole call has ended, so its pointer stays valid during
    // the formatting.
    return Described(*this, L"Value=%s", m_poId->GetDumpDisplayString(detailed).GetLpcwstr());
}

ByteBuffer AttributeBytesOptionValue::GetValueState() const
{
    // Includes the identifier's type code, without which the reader could not tell which class to
    // create.
    return m_poId->GetTypeAndIdentifierState();
}

void AttributeBytesOptionValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_poId = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(cursor, remaining);
}

CVString AttributeBytesIntegerValue::GetDumpDisplayString(bool) const
{
    // The same number twice, decimal and hexadecimal: 255 gives "Value=255 (0xff)".
    return Described(*this, L"Value=%ld (0x%lx)", m_oValue, m_oValue);
}

ByteBuffer AttributeBytesIntegerValue::GetValueState() const
{
    return ByteBuffer::createFromLongValue(m_oValue);
}

void AttributeBytesIntegerValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_oValue = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}

CVString AttributeBytesStringValue::GetDumpDisplayString(bool) const
{
    // %s ends at the first 0 unit, so the text can be shorter than what GetValueState stores.
    return Described(*this, L"Value='%s'", m_oValue.GetLpcwstr());
}

ByteBuffer AttributeBytesStringValue::GetValueState() const
{
    return ByteBuffer::createCountedStringFormatFromString(m_oValue);
}

void AttributeBytesStringValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_oValue = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
}

CVString AttributeBytesBooleanValue::GetDumpDisplayString(bool) const
{
    return Described(*this, L"Value=%s", m_oValue ? L"TRUE" : L"FALSE");
}

ByteBuffer AttributeBytesBooleanValue::GetValueState() const
{
    return ByteBuffer::createFromBoolValue(m_oValue);
}

void AttributeBytesBooleanValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_oValue = ByteBuffer::WalkBufferToGetBool(cursor, remaining);
}

CVString AttributeBytesRangeValue::GetDumpDisplayString(bool) const
{
    return Described(*this, L"Low Value=%ld High Value=%ld", m_oLow, m_oHigh);
}

ByteBuffer AttributeBytesRangeValue::GetValueState() const
{
    return ByteBuffer::createFromLongValue(m_oLow).append(ByteBuffer::createFromLongValue(m_oHigh));
}

void AttributeBytesRangeValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    // Two statements fix the order of reading; as arguments of one call the reads could run in
    // either order.
    m_oLow = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    m_oHigh = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}

CVString AttributeBytesRangeOfDimensionValue::GetDumpDisplayString(bool detailed) const
{
    return Described(*this, L"[%s, %s]", m_oLow.GetDumpDisplayString(detailed).GetLpcwstr(),
                     m_oHigh.GetDumpDisplayString(detailed).GetLpcwstr());
}

ByteBuffer AttributeBytesRangeOfDimensionValue::GetValueState() const
{
    // Each bound is rounded by itself, so a narrow range can collapse: 1.2 and 1.4 thousandths are
    // both stored as 1.
    return StateOfLength(m_oLow).append(StateOfLength(m_oHigh));
}

void AttributeBytesRangeOfDimensionValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_oLow = WalkBufferToGetLength(cursor, remaining);
    m_oHigh = WalkBufferToGetLength(cursor, remaining);
}

CVString AttributeBytesDimensionValue::GetDumpDisplayString(bool detailed) const
{
    return Described(*this, L"Value=%s", m_oValue.GetDumpDisplayString(detailed).GetLpcwstr());
}

ByteBuffer AttributeBytesDimensionValue::GetValueState() const
{
    return StateOfLength(m_oValue);
}

void AttributeBytesDimensionValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    // The unit changes to thousandths of a millimetre: one inch is written as 25400 and read back
    // as 25400 thousandths.
    m_oValue = WalkBufferToGetLength(cursor, remaining);
}

AttributeBytesResolutionValue::AttributeBytesResolutionValue(const long& crossFeed, const long& feed,
                                                             const short& units, bool isSpecified)
    : AttributeBytesValueOfType(isSpecified), m_lCrossFeed(crossFeed), m_lFeed(feed), m_sUnits(units)
{
}

void AttributeBytesResolutionValue::GetValue(long& crossFeed, long& feed, short& units) const
{
    crossFeed = m_lCrossFeed;
    feed = m_lFeed;
    units = m_sUnits;
}

void AttributeBytesResolutionValue::SetValue(const long& crossFeed, const long& feed, const short& units)
{
    m_lCrossFeed = crossFeed;
    m_lFeed = feed;
    m_sUnits = units;
}

bool AttributeBytesResolutionValue::operator==(const AttributeBytesResolutionValue& other) const
{
    return AttributeBytesValue::operator==(other) && m_lCrossFeed == other.m_lCrossFeed && m_lFeed == other.m_lFeed &&
           m_sUnits == other.m_sUnits;
}

bool AttributeBytesResolutionValue::operator<(const AttributeBytesResolutionValue& other) const
{
    // Compares the feeds and looks at the cross-feeds only if those are equal: feed 300 with
    // cross-feed 600 comes before feed 600 with cross-feed 300.
    return std::tie(m_lFeed, m_lCrossFeed) < std::tie(other.m_lFeed, other.m_lCrossFeed);
}

CVString AttributeBytesResolutionValue::GetDumpDisplayString(bool) const
{
    // The cast matches %ld, since a short passed to a variable argument list would arrive as an
    // int.
    return Described(*this, L"Cross-Feed Value=%ld, Feed Value=%ld, Units Value=%ld", m_lCrossFeed, m_lFeed,
                     static_cast<long>(m_sUnits));
}

ByteBuffer AttributeBytesResolutionValue::GetValueState() const
{
    // Ten bytes in all, 4 + 4 + 2. The reader below depends on the feed being first.
    return ByteBuffer::createFromLongValue(m_lFeed)
        .append(ByteBuffer::createFromLongValue(m_lCrossFeed))
        .append(ByteBuffer::createFromShortValue(m_sUnits));
}

void AttributeBytesResolutionValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_lFeed = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    m_lCrossFeed = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    m_sUnits = ByteBuffer::WalkBufferToGetShort(cursor, remaining);
}

CVString AttributeBytesDataBlobValue::GetDumpDisplayString(bool) const
{
    const auto length = static_cast<long>(m_oValue.size());
    // A blob of 79 bytes is still shown with its content, one of 80 by its length alone.
    if (m_oValue.size() >= kuShortestBlobNotShown)
        return Described(*this, L"Value=%ld bytes", length);
    return Described(*this, L"Value=%ld bytes, '%s'", length, m_oValue.getAsStringValue().GetLpcwstr());
}

ByteBuffer AttributeBytesDataBlobValue::GetValueState() const
{
    return ByteBuffer::createCountedBytesFormat(m_oValue);
}

void AttributeBytesDataBlobValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    ByteBuffer::WalkBufferToGetCountedBytes(cursor, remaining, m_oValue);
}

// Takes no flag, so the base's default applies and the list is specified.
AttributeBytesListValue::AttributeBytesListValue(const unsigned char& kind, const AttributeBytesRawList& list)
    : m_byKind(kind), m_oList(list)
{
}

bool AttributeBytesListValue::operator==(const AttributeBytesListValue& other) const
{
    return AttributeBytesValue::operator==(other) && m_byKind == other.m_byKind && m_oList == other.m_oList;
}

bool AttributeBytesListValue::operator<(const AttributeBytesListValue&) const
{
    // Makes all lists equivalent in order, so a std::set sorted by this operator would keep just
    // one of them.
    return false;
}

CVString AttributeBytesListValue::GetDumpDisplayString(bool) const
{
    // The kind appears twice, so 18 reads "18 / 0x12". The byte is promoted to the int that %d
    // expects, while %lx needs the cast.
    return Described(*this, L"Value is a list (of type %d / 0x%lx)", m_byKind, static_cast<long>(m_byKind));
}

ByteBuffer AttributeBytesListValue::GetValueState() const
{
    return ByteBuffer::createFromByteValue(m_byKind).append(
        ByteBuffer::createCountedBytesFormat(m_oList.GetAttributeBytesRawListState()));
}

void AttributeBytesListValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    m_byKind = ByteBuffer::WalkBufferToGetByte(cursor, remaining);
    ByteBuffer state;
    // Lifts the nested list out as one block, so the outer cursor ends up behind it regardless of
    // how the import reads the block.
    ByteBuffer::WalkBufferToGetCountedBytes(cursor, remaining, state);
    m_oList.ImportAttributeBytesRawListState(state);
}

CVString AttributeBytesDateTimeValue::GetDumpDisplayString(bool detailed) const
{
    return Described(*this, L"Value='%s'", m_oValue.GetDumpDisplayString(detailed).GetLpcwstr());
}

ByteBuffer AttributeBytesDateTimeValue::GetValueState() const
{
    return ByteBuffer::createFromTime64Value(m_oValue.GetAsTime64());
}

void AttributeBytesDateTimeValue::WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining)
{
    const long long seconds = ByteBuffer::WalkBufferToGetTime64(cursor, remaining);
    // Both ends are included: 0 and 32535215999 are kept, while -1 and 32535216000 become time 0.
    // The test comes before SetWithTime64 so that no time outside the range reaches it.
    const bool representable = seconds >= 0 && seconds <= kllLastSecondOfYear3000;
    m_oValue.SetWithTime64(representable ? seconds : 0);
    // Only ever clears the flag. A caller that restores a stored flag has to do so before this
    // method runs, or it would undo the mark.
    if (!representable)
        SetIsSpecified(false);
}
