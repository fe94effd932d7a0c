#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <set>
#include <vector>

// The administrator's tab-separated lists: lines separated by LF, the first a header that is never read, blank lines
// (empty or only spaces) skipped, fields separated by TAB.

// The fields of each line after the header that has at least minFields of them, in file order.
std::vector<std::vector<CVString>> ReadTabSeparatedLines(const CVString& text, size_t minFields);

// A number field brought to the nearest integer, halves away from zero; text that is no number gives 0.
int ReadRoundedNumber(const CVString& field);

// The numbers 1 to 150 that identify the lines of a list, each used once.
class TabSeparatedNumbers
{
public:
    // Whether the number is in range and not yet taken; it is then taken.
    bool Take(int number);

private:
    std::set<int> m_setTaken;
};

// The field without its LF and CR units.
CVString WithoutLineBreaks(const CVString& field);
