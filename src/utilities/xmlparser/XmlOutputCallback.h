#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

// A receiver of a serialised document. It receives the whole document in one HandleOutput call, then one
// DoProcessingAtEndOfXmlOutput call; an empty serialisation calls neither. What it throws ends the serialisation.
class Q4UTIL_API XmlOutputCallback
{
public:
    XmlOutputCallback() = default;
    // With legibility, the document comes indented, with a full XML declaration, in UTF-8.
    explicit XmlOutputCallback(bool enhancedLegibility) : m_bEnhancedLegibility(enhancedLegibility) {}
    virtual ~XmlOutputCallback() = default;

    virtual void HandleOutput(unsigned char* const bytes, unsigned long count) = 0;
    // Does nothing here.
    virtual void DoProcessingAtEndOfXmlOutput();

    bool ExpectingEnhancedLegibilityXml() const { return m_bEnhancedLegibility; }
    void SetXmlStreamLegibility(bool enhancedLegibility) { m_bEnhancedLegibility = enhancedLegibility; }

private:
    bool m_bEnhancedLegibility = false;
};

// Appends the document to a buffer of the caller's, which must outlive it.
class Q4UTIL_API XmlOutputByteBufferCallback : public XmlOutputCallback
{
public:
    explicit XmlOutputByteBufferCallback(ByteBuffer& out) : m_oOut(out) {}

    void HandleOutput(unsigned char* const bytes, unsigned long count) override;

private:
    ByteBuffer& m_oOut;
};
