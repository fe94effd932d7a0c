/*
 * Supplies the default end step and the sink that fills a ByteBuffer.
 */
#include "utilities/xmlparser/XmlOutputCallback.h"

void XmlOutputCallback::DoProcessingAtEndOfXmlOutput() {}

void XmlOutputByteBufferCallback::HandleOutput(unsigned char* const bytes, unsigned long count)
{
    if (count > 0)
        m_oOut.appendLpbyte(bytes, count);
}
