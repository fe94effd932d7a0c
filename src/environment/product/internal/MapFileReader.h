#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <map>
#include <vector>

namespace product
{

// Reads the entries "key: value" of a map file, line by line with a cursor over the whole text. Lines end at "\n" and
// lose their trailing white space; blank lines and lines that begin "comment;" are skipped, except the file's last.
// Any other line without a key or a value ends the reading.
class MapFileReader
{
public:
    explicit MapFileReader(const CVString& text) : m_csText(text) {}

    // False at the end.
    bool Next(CVString& key, CVString& value);

private:
    CVString TakeLine();
    bool AtEnd() const { return m_nPosition >= m_csText.GetLength(); }

    const CVString& m_csText;
    int m_nPosition = 0;
};

// Record header -> data text, in the manner of one map file: each record's properties as "key=value;", a header seen
// twice collecting both, and "ALL_MODELS" giving its properties to every model read before it.
std::map<CVString, CVString> ReadMapFileRecords(const CVString& text);

} // namespace product
