#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

// The language modules of the tests. In each, text n is "n" for n from 1 to 11999, except for the formats and
// separators of numbers in the real languages. The version resource of each but Ids names its language.
enum class Texts
{
    Ids,     // no exceptions; its language is "ids"
    English, // "en-us": 1,234.5
    German,  // "de": 1.234,5
    Hebrew,  // "he": right to left; 1,234.5
    Odd,     // "odd": of a language that no system knows
};

CVString TextModulePath(Texts texts);

// Binds the calling thread, whatever it was bound to.
void BindTexts(Texts texts = Texts::Ids);

// RerunInChild with a private copy of the library that has Texts::Ids as its English main module. The child's thread
// is left unbound.
[[nodiscard]] bool RerunWithEnglishMainModule();
