/*
 * Gives each identifier class its type code, copying, comparison and encoded content. Each
 * concrete class passes itself to AttributeBytesIdOfType, whose virtual methods cast back to that
 * class and use its own copy constructor, == and <. Classes with a single field take it from the
 * number or name template, while the capabilities carry two fields of their own. Those two
 * templates encode the bare content without the type code, and each reader must take exactly what
 * its writer put in.
 */
#pragma once

#include "utilities/attributebytes/AttributeBytesId.h"
#include "utilities/attributebytes/DataModelIds.h"

// The eight kinds of identifier. A "new" feature or value is one that the data model has no number for, and that
// therefore travels under its name. Default constructors give 0 and the empty name.

// The operations that follow from an identifier's type code, its copy constructor and its own == and <.
template <class Id, AttributeBytesId::AttributeBytesIdEnum type>
class AttributeBytesIdOfType : public AttributeBytesId
{
public:
    // Has to differ from class to class, since the comparisons below cast on the strength of this
    // code alone.
    static constexpr AttributeBytesIdEnum keType = type;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return keType; }
    // Copies through Id's copy constructor, so fields declared in the concrete class are included.
    // The caller owns the result.
    std::unique_ptr<AttributeBytesId> Clone() const override { return std::make_unique<Id>(Typed(*this)); }
    // Prints nothing; the text of an identifier comes from GetDumpDisplayString.
    void Dump(bool) const override {}

    // The code is tested first and && stops there on a mismatch, so the cast of other is reached
    // only for the same class. Feature 5 and value 5 are therefore unequal although both hold the
    // number 5.
    bool IsEqual(const AttributeBytesId& other) const override
    {
        return other.GetAttributeBytesIdType() == keType && Typed(*this) == Typed(other);
    }

    // Identifiers of one kind are ordered by content, those of different kinds by type code alone.
    // A sorted container can thus mix kinds and keeps each kind together, but the order depends on
    // the enumerators' values.
    bool LessThan(const AttributeBytesId& other) const override
    {
        const AttributeBytesIdEnum otherType = other.GetAttributeBytesIdType();
        return otherType == keType ? Typed(*this) < Typed(other) : keType < otherType;
    }

private:
    // An unchecked downcast. It holds for *this because Id derives from this template with itself
    // as argument; for another identifier the type code must have been compared before.
    static const Id& Typed(const AttributeBytesId& id) { return static_cast<const Id&>(id); }
};

// Content: a signed 32-bit number.
template <class Id, AttributeBytesId::AttributeBytesIdEnum type>
class AttributeBytesIdByNumber : public AttributeBytesIdOfType<Id, type>
{
public:
    // Each pair of template arguments makes a separate class, so this compares numbers of one kind
    // only. Mixed kinds go through IsEqual.
    bool operator==(const AttributeBytesIdByNumber& other) const { return m_lNumber == other.m_lNumber; }
    bool operator<(const AttributeBytesIdByNumber& other) const { return m_lNumber < other.m_lNumber; }

protected:
    // The default argument is what lets the concrete classes default their constructors and start
    // at 0.
    explicit AttributeBytesIdByNumber(long number = 0) : m_lNumber(number) {}

    ByteBuffer GetIdentifierState() const override { return ByteBuffer::createFromLongValue(m_lNumber); }

    // Cursor and remaining are references, so the caller sees what was consumed here and can read
    // on behind the number.
    void WalkBufferToSetIdentifier(unsigned char*& cursor, unsigned int& remaining) override
    {
        m_lNumber = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    }

    // Protected, so that each concrete class can offer it under accessors of its own.
    long m_lNumber;
};

// Content: a counted string. All units are stored, but comparison, which is ordinal, stops at the first 0 unit.
template <class Id, AttributeBytesId::AttributeBytesIdEnum type>
class AttributeBytesIdByName : public AttributeBytesIdOfType<Id, type>
{
public:
    // Names that differ only behind a 0 unit are equal here yet encode differently: "AB" and "AB",
    // 0, "C" compare equal, but the second one's state also holds the last two units.
    bool operator==(const AttributeBytesIdByName& other) const { return m_csName == other.m_csName; }
    bool operator<(const AttributeBytesIdByName& other) const { return m_csName < other.m_csName; }

protected:
    explicit AttributeBytesIdByName(const CVString& name = {}) : m_csName(name) {}

    ByteBuffer GetIdentifierState() const override { return ByteBuffer::createCountedStringFormatFromString(m_csName); }

    void WalkBufferToSetIdentifier(unsigned char*& cursor, unsigned int& remaining) override
    {
        m_csName = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
    }

    CVString m_csName;
};

// A DataModelIds::tagFeatureEnum, which converts to it.
class Q4UTIL_API AttributeBytesFeatureId
    : public AttributeBytesIdByNumber<AttributeBytesFeatureId, AttributeBytesId::ABIDE_FEATURE>
{
public:
    AttributeBytesFeatureId() = default;
    // Not explicit, so a plain number or an enumerator can be passed where a feature identifier is
    // expected. The other number classes ask for an explicit construction, which keeps a bare
    // number from being taken for one of them.
    AttributeBytesFeatureId(const long& feature) : AttributeBytesIdByNumber(feature) {}

    long GetFeatureId() const { return m_lNumber; }
    void SetFeatureId(const long& feature) { m_lNumber = feature; }
    CVString GetDumpDisplayString(bool detailed) const override;
};

// A feature by its name.
class Q4UTIL_API AttributeBytesNewFeatureId
    : public AttributeBytesIdByName<AttributeBytesNewFeatureId, AttributeBytesId::ABIDE_NEWFEATURE>
{
public:
    AttributeBytesNewFeatureId() = default;
    // Explicit, because a bare string could just as well name a value.
    explicit AttributeBytesNewFeatureId(const CVString& feature) : AttributeBytesIdByName(feature) {}

    CVString GetNewFeatureId() const { return m_csName; }
    void SetNewFeatureId(const CVString& feature) { m_csName = feature; }
    CVString GetDumpDisplayString(bool detailed) const override;
};

// A DataModelIds::tagValueEnum.
class Q4UTIL_API AttributeBytesValueId
    : public AttributeBytesIdByNumber<AttributeBytesValueId, AttributeBytesId::ABIDE_VALUE>
{
public:
    AttributeBytesValueId() = default;
    explicit AttributeBytesValueId(const long& value) : AttributeBytesIdByNumber(value) {}

    long GetValueId() const { return m_lNumber; }
    void SetValueId(const long& value) { m_lNumber = value; }
    CVString GetDumpDisplayString(bool detailed) const override;
};

// A value by its name.
class Q4UTIL_API AttributeBytesNewValueId
    : public AttributeBytesIdByName<AttributeBytesNewValueId, AttributeBytesId::ABIDE_NEWVALUE>
{
public:
    AttributeBytesNewValueId() = default;
    explicit AttributeBytesNewValueId(const CVString& value) : AttributeBytesIdByName(value) {}

    CVString GetNewValueId() const { return m_csName; }
    void SetNewValueId(const CVString& value) { m_csName = value; }
    CVString GetDumpDisplayString(bool detailed) const override;
};

// The position of an item in a list of values, from 0.
class Q4UTIL_API AttributeBytesListOfValuesItemId
    : public AttributeBytesIdByNumber<AttributeBytesListOfValuesItemId, AttributeBytesId::ABIDE_LISTOFVALUESITEM>
{
public:
    // Gives position 0, the identifier that a default option value starts with.
    AttributeBytesListOfValuesItemId() = default;
    explicit AttributeBytesListOfValuesItemId(const long& index) : AttributeBytesIdByNumber(index) {}

    long GetIndexValue() const { return m_lNumber; }
    void SetIndexValue(const long& index) { m_lNumber = index; }
    CVString GetDumpDisplayString(bool detailed) const override;
};

// A capability of a feature, ordered by feature and then by type.
// Content: the 16-bit type, then the 32-bit feature.
class Q4UTIL_API AttributeBytesCapabilityId
    : public AttributeBytesIdOfType<AttributeBytesCapabilityId, AttributeBytesId::ABIDE_CAPABILITY>
{
public:
    AttributeBytesCapabilityId() = default;
    // The feature comes first here but second in the content. Both parameters are integers that
    // convert to each other, so swapped arguments still compile.
    AttributeBytesCapabilityId(const long& feature, const short& capabilityType);

    // Returns the bare number, not an AttributeBytesFeatureId.
    long GetFeatureId() const { return m_lFeature; }
    void SetFeatureId(const long& feature) { m_lFeature = feature; }
    short GetCapabilityTypeEnum() const { return m_sCapabilityType; }
    void SetCapabilityTypeEnum(const short& capabilityType) { m_sCapabilityType = capabilityType; }
    // IsEqual and LessThan reach this operator and the next one through the cast to this class, so
    // a field added here must be considered in both, and in the two state methods.
    bool operator==(const AttributeBytesCapabilityId& other) const;
    bool operator<(const AttributeBytesCapabilityId& other) const;
    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetIdentifierState() const override;
    void WalkBufferToSetIdentifier(unsigned char*& cursor, unsigned int& remaining) override;

private:
    // The initializers matter: without them the defaulted constructor could leave both numbers
    // indeterminate.
    long m_lFeature = 0;
    short m_sCapabilityType = 0;
};

// The same for a feature given by name.
// Content: the 16-bit type, then the name as a counted string.
class Q4UTIL_API AttributeBytesNewCapabilityId
    : public AttributeBytesIdOfType<AttributeBytesNewCapabilityId, AttributeBytesId::ABIDE_NEWCAPABILITY>
{
public:
    AttributeBytesNewCapabilityId() = default;
    AttributeBytesNewCapabilityId(const CVString& feature, const short& capabilityType);

    CVString GetNewFeatureId() const { return m_csFeature; }
    void SetNewFeatureId(const CVString& feature) { m_csFeature = feature; }
    short GetCapabilityTypeEnum() const { return m_sCapabilityType; }
    void SetCapabilityTypeEnum(const short& capabilityType) { m_sCapabilityType = capabilityType; }
    bool operator==(const AttributeBytesNewCapabilityId& other) const;
    bool operator<(const AttributeBytesNewCapabilityId& other) const;
    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetIdentifierState() const override;
    void WalkBufferToSetIdentifier(unsigned char*& cursor, unsigned int& remaining) override;

private:
    CVString m_csFeature;
    // Needs its initializer, unlike the name, whose own default constructor runs.
    short m_sCapabilityType = 0;
};

// The number of a name space.
class Q4UTIL_API AttributeBytesNameSpacesId
    : public AttributeBytesIdByNumber<AttributeBytesNameSpacesId, AttributeBytesId::ABIDE_NAMESPACE>
{
public:
    AttributeBytesNameSpacesId() = default;
    explicit AttributeBytesNameSpacesId(const long& nameSpace) : AttributeBytesIdByNumber(nameSpace) {}

    long GetNameSpaceId() const { return m_lNumber; }
    void SetNameSpaceId(const long& nameSpace) { m_lNumber = nameSpace; }
    CVString GetDumpDisplayString(bool detailed) const override;
};
