#include "utilities/utilitiesdll/text/ResourceLoader.h"

#include "support/Files.h"
#include "support/Test.h"
#include "support/Texts.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <strsafe.h>

namespace
{

using namespace std::literals;

bool IsModuleLoaded()
{
    return ::GetModuleHandleW(TextModulePath(Texts::Ids)) != nullptr;
}

ResourceLoader Loaded()
{
    ResourceLoader loader;
    EXPECT_TRUE(loader.LoadDll(TextModulePath(Texts::Ids)));
    return loader;
}

TEST(ResourceLoader, HoldsOneModuleAtATimeAndFreesIt)
{
    ResourceLoader loader;
    EXPECT_FALSE(loader.LoadDll(FixturePath(L"missing.dll")));
    EXPECT_EQ(loader.LoadStringW(42), L"");

    ASSERT_TRUE(loader.LoadDll(TextModulePath(Texts::Ids)));
    EXPECT_FALSE(loader.LoadDll(TextModulePath(Texts::German)));
    EXPECT_EQ(loader.LoadStringW(3792), L"3792");
    EXPECT_EQ(loader.LoadStringW(60000), L"");

    loader.Unload();
    EXPECT_EQ(loader.GetInstance(), nullptr);
    EXPECT_FALSE(IsModuleLoaded());
    EXPECT_TRUE(loader.LoadDll(TextModulePath(Texts::German)));
}

TEST(ResourceLoader, NeverFreesALentModule)
{
    const HMODULE module = ::LoadLibraryW(TextModulePath(Texts::Ids));
    {
        ResourceLoader lent(module);
        EXPECT_FALSE(lent.LoadDll(TextModulePath(Texts::German)));
        const ResourceLoader copy = lent;
        EXPECT_EQ(copy.GetInstance(), module);
        lent.Unload();
    }
    EXPECT_TRUE(IsModuleLoaded());
}

TEST(ResourceLoader, KeepsItsModuleUntilTheLastCopyGoes)
{
    {
        ResourceLoader target = Loaded();
        target = Loaded();
        const ResourceLoader copy = target;
        target.Unload();
        EXPECT_EQ(copy.LoadStringW(7), L"7");
    }
    EXPECT_FALSE(IsModuleLoaded());
}

TEST(ResourceLoader, CopiesAStringIntoABufferCountedInBytes)
{
    const struct
    {
        unsigned int id;
        unsigned long bytes;
        HRESULT result;
        const wchar_t* text;
    } cases[] = {
        {10000, 12, S_OK, L"10000"},
        {10000, 11, STRSAFE_E_INSUFFICIENT_BUFFER, L"1000"},
        {10000, 2, STRSAFE_E_INSUFFICIENT_BUFFER, L""},
        {10000, 1, E_INVALIDARG, L"untouched"},
        {10000, 0, E_INVALIDARG, L"untouched"},
        {60000, 2, S_OK, L""},
    };
    const ResourceLoader loader = Loaded();
    for (const auto& [id, bytes, result, text] : cases)
    {
        wchar_t buffer[] = L"untouched";
        EXPECT_EQ(loader.LoadStringW(id, buffer, bytes), result) << bytes;
        EXPECT_STREQ(buffer, text);
        EXPECT_EQ(buffer[bytes / 2], L"untouched"[bytes / 2]);
    }
}

TEST(ResourceLoader, LoadsCustomResourcesByNameAndId)
{
    const ResourceLoader loader = Loaded();
    ByteBuffer bytes;
    EXPECT_EQ(loader.LoadCustomResource(L"NAMED", L"SAMPLE", bytes), S_OK);
    EXPECT_EQ(bytes, Bytes("by name"));
    EXPECT_EQ(loader.LoadCustomResource(0x10064, L"SAMPLE", bytes), S_OK);
    EXPECT_EQ(loader.LoadCustomResource(100, L"OTHER", bytes), E_FAIL);
    EXPECT_EQ(bytes, Bytes("by\0id"sv));
}

TEST(ResourceLoader, UnpacksACustomResourceToAFile)
{
    const ResourceLoader loader = Loaded();
    const TempFolder folder;
    EXPECT_EQ(loader.UnpackCustomResourceToFile(101, L"SAMPLE", folder / L"out"), E_FAIL);
    EXPECT_FALSE(Exists(folder / L"out"));

    WriteBytes(folder / L"out", Bytes("something longer"));
    EXPECT_EQ(loader.UnpackCustomResourceToFile(100, L"SAMPLE", folder / L"out"), S_OK);
    EXPECT_EQ(ReadBytes(folder / L"out"), Bytes("by\0id"sv));
    EXPECT_THROW(loader.UnpackCustomResourceToFile(100, L"SAMPLE", folder / L"no\\out"), ExceptionCreateFileForWriting);
}

} // namespace
