// Application: what a file's version resource calls it.

#include "environment/system/Application.h"
#include "environment/system/internal/VersionResource.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <span>

namespace
{

constexpr wchar_t kszGetDescription[] = L"Application::GetCallingApplicationDescription";
constexpr RaiseSite koEmptyPath(kszGetDescription, 347);
constexpr RaiseSite koNoTranslation(kszGetDescription, 393);
constexpr RaiseSite koNoName(kszGetDescription, 439);

constexpr const wchar_t* kszDescription = L"FileDescription";

std::optional<CVString> FindText(std::span<const BYTE> block, Translation translation, const wchar_t* name)
{
    const CVString path =
        CVString::FormatString(L"\\StringFileInfo\\%04X%04X\\%s", translation.language, translation.codePage, name);
    const auto text = FindInVersionResource(block, path, sizeof(wchar_t));
    return text ? std::optional(win32::BoundedText(text->data(), text->size())) : std::nullopt;
}

Translation ChooseTranslation(std::span<const BYTE> block, LANGID wanted)
{
    const auto table = FindInVersionResource(block, kszTranslations);
    if (!table || table->size() < sizeof(Translation))
        Raise<ExceptionApplicationFailure>(koNoTranslation);

    const std::span translations(reinterpret_cast<const Translation*>(table->data()),
                                 table->size() / sizeof(Translation));
    const auto isRelated = [&](Translation other) { return PRIMARYLANGID(other.language) == PRIMARYLANGID(wanted); };
    for (const Translation later : translations.subspan(1))
    {
        if (later.language == wanted || (isRelated(later) && !isRelated(translations.front())))
            return later;
    }
    return translations.front();
}

} // namespace

CVString Application::GetCallingApplicationDescription() const
{
    return GetCallingApplicationDescription(GetCallingApplicationPathAndFilename());
}

CVString Application::GetCallingApplicationDescription(const CVString& path) const
{
    if (path.IsEmpty())
        Raise<ExceptionApplicationFailure>(koEmptyPath);

    OperatingSystem system;
    if (!system.GetFileVersionBlock(path) && !system.GetFileVersionBlock(GetCallingApplicationOrDllPathAndFilename()))
        return {};

    const std::span block(system.GetHeldVersionBlock());
    if (const auto text = FindText(block, {system.GetLanguagePage(), system.GetCodePage()}, kszDescription))
        return *text;
    const Translation translation = ChooseTranslation(block, system.GetLanguagePage());
    for (const wchar_t* name : {kszDescription, L"ProductName", L"InternalName"})
    {
        if (const auto text = FindText(block, translation, name))
            return *text;
    }
    Raise<ExceptionApplicationFailure>(koNoName);
}
