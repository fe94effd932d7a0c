#include "Bench.h"

#include "support/Texts.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <windows.h>

namespace
{

constexpr unsigned int kuTextId = 3792;

double BoundLoadOverRawLoad()
{
    BindTexts(Texts::German);
    const HINSTANCE module = TextResourceLoader::GetInstance();
    return TimesAsLong(
        [] {
            const CVString text = TextResourceLoader::LoadStringW(kuTextId);
            Use(&text);
        },
        [&] {
            wchar_t text[64];
            ::LoadStringW(module, kuTextId, text, ARRAYSIZE(text));
            Use(text);
        });
}

const Row koLoad("Loading a text on a bound thread, times a raw LoadStringW", AtMost(3), BoundLoadOverRawLoad);

} // namespace
