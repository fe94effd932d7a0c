#include "environment/product/internal/MapFileReader.h"

#include <iterator>

namespace
{

constexpr wchar_t kchLineEnd = L'\n';
constexpr wchar_t kchKeySeparator = L':';
constexpr wchar_t kszCommentStart[] = L"comment;";
constexpr int knCommentStartLength = static_cast<int>(std::size(kszCommentStart)) - 1;

constexpr wchar_t kszHeaderKey[] = L"Model";
// A header that names no model: its properties go to every model read before it in the file.
constexpr wchar_t kszAllModels[] = L"ALL_MODELS";

bool IsSkipped(const CVString& line)
{
    return line.IsEmpty() || line.Left(knCommentStartLength) == kszCommentStart;
}

CVString Trimmed(CVString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}

struct Entry
{
    CVString key;
    CVString value;
};

// Adds one record: its headers and the properties that followed them.
void Merge(std::map<CVString, CVString>& records, const std::vector<CVString>& headers, const CVString& data)
{
    const bool allModelsLast = !headers.empty() && headers.back() == kszAllModels;
    for (const CVString& header : headers)
    {
        if (header == kszAllModels)
        {
            for (auto& [name, text] : records)
                text += data;
            continue;
        }
        const auto [known, added] = records.try_emplace(header, allModelsLast ? CVString() : data);
        if (!added && !allModelsLast)
            known->second += data;
    }
}

} // namespace

namespace product
{

CVString MapFileReader::TakeLine()
{
    const int end = m_csText.Find(kchLineEnd, m_nPosition);
    const int stop = end < 0 ? m_csText.GetLength() : end;
    CVString line = m_csText.Mid(m_nPosition, stop - m_nPosition);
    m_nPosition = end < 0 ? stop : stop + 1;
    line.TrimRight();
    return line;
}

bool MapFileReader::Next(CVString& key, CVString& value)
{
    key.Empty();
    value.Empty();
    CVString line = TakeLine();
    while (!AtEnd() && IsSkipped(line))
        line = TakeLine();
    if (line.IsEmpty())
        return false;
    const int separator = line.Find(kchKeySeparator);
    key = Trimmed(separator < 0 ? line : line.Left(separator));
    if (separator >= 0)
        value = Trimmed(line.Mid(separator + 1));
    return !key.IsEmpty() && !value.IsEmpty();
}

std::map<CVString, CVString> ReadMapFileRecords(const CVString& text)
{
    std::map<CVString, CVString> records;
    MapFileReader reader(text);
    Entry entry;
    bool more = reader.Next(entry.key, entry.value);
    while (more)
    {
        std::vector<CVString> headers;
        for (; more && entry.key == kszHeaderKey; more = reader.Next(entry.key, entry.value))
            headers.push_back(entry.value);
        CVString data;
        for (; more && entry.key != kszHeaderKey; more = reader.Next(entry.key, entry.value))
            data += entry.key + L'=' + entry.value + L';';
        Merge(records, headers, data);
    }
    return records;
}

} // namespace product
