#include "environment/product/MappingData.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr wchar_t kchHeaderSeparator = L',';
constexpr wchar_t kchWordSeparator = L' ';
constexpr wchar_t kchIdSeparator = L'.';
constexpr wchar_t kchPairSeparator = L';';
constexpr wchar_t kchValueSeparator = L'=';
// Package files name models with or without the company's name.
constexpr wchar_t kszIgnoredWord[] = L"Vorla";

std::vector<CVString> ModelWords(const CVString& name)
{
    std::vector<CVString> words = name.Tokenize(kchWordSeparator);
    std::erase(words, CVString(kszIgnoredWord));
    return words;
}

} // namespace

MappingData::MappingData(CVString header, CVString data) : m_csData(std::move(data))
{
    std::vector<CVString> pieces = header.Tokenize(kchHeaderSeparator);
    m_csModel = pieces.front();
    for (auto piece = pieces.begin() + 1; piece != pieces.end(); ++piece)
    {
        piece->TrimLeft();
        piece->TrimRight();
        m_vcsSysObjectIds.push_back(*piece);
    }
}

void MappingData::Clear()
{
    m_csModel.Empty();
    m_vcsSysObjectIds.clear();
    m_csData.Empty();
}

void MappingData::SetMapData(CVString& text)
{
    m_csData = text;
}

CVString MappingData::GetModel() const
{
    return m_csModel;
}

void MappingData::GetSysObjectIds(std::vector<CVString>& out) const
{
    out = m_vcsSysObjectIds;
}

CVString MappingData::GetData(const wchar_t* key, bool) const
{
    if (m_csData.IsBlank())
        return {};
    const int found = m_csData.Find(key);
    if (found < 0)
        return {};
    const int separator = m_csData.Find(kchValueSeparator, found);
    if (separator < 0)
        return {};
    const int first = separator + 1;
    const int end = m_csData.Find(kchPairSeparator, first);
    return end < 0 ? m_csData.Mid(first) : m_csData.Mid(first, end - first);
}

bool MappingData::MatchesModel(CVString& name) const
{
    return ModelWords(m_csModel) == ModelWords(name);
}

bool MappingData::MatchesSysObjectId(CVString& id) const
{
    for (const CVString& own : m_vcsSysObjectIds)
    {
        if (own.IsEmpty() || id.Find(own) < 0)
            continue;
        const std::vector<CVString> wanted = own.Tokenize(kchIdSeparator);
        const std::vector<CVString> given = id.Tokenize(kchIdSeparator);
        if (given.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), given.begin()))
            return true;
    }
    return false;
}
