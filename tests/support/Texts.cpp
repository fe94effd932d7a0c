#include "support/Texts.h"

#include "support/ChildProcess.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

CVString TextModulePath(Texts texts)
{
    constexpr const wchar_t* kapszFolders[] = {L"ids", L"en-us", L"de", L"he", L"odd"};
    return FixturePath(CVString(L"texts/") + kapszFolders[static_cast<int>(texts)] + L"/q4txtQN.dll");
}

void BindTexts(Texts texts)
{
    ASSERT_TRUE(TextResourceLoader::Initialize(TextModulePath(texts), true)) << TextModulePath(texts);
}

bool RerunWithEnglishMainModule()
{
    ChildOptions options;
    for (const wchar_t* file : {L"q4utilQN.dll", L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libwinpthread-1.dll"})
        options.filesBeside.push_back(LibraryFolder() + L'\\' + file);
    if (RerunInChild(options))
        return true;
    CopyTo(TextModulePath(Texts::Ids), LibraryFolder() + L"\\Vorla\\Language Data\\V5.0\\en-us\\q4txtQN.dll");
    return false;
}
