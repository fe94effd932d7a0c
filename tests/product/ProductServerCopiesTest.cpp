#include "environment/product/ProductData.h"

#include "ProductFixture.h"
#include "support/ImportSwap.h"
#include "support/Test.h"

#include <shellapi.h>
#include <stdexcept>

namespace
{

constexpr wchar_t kszModelTail[] = L"\\3\\Vorla\\Product Data\\Public\\DCPs\\q4AB12QN\\V5.0";

// A print server's "print$" share, made of the folder of the prefix that stands for \\name\print$, with those
// architecture folders. Removed at the end. Every program of the prefix sees it, so the tests run alone.
class ServerShare
{
public:
    ServerShare(const CVString& name, std::initializer_list<const wchar_t*> architectures)
        : m_csName(L"\\\\" + name), m_csHostFolder(HostPath(L"C:\\") + L"../dosdevices/unc/" + name)
    {
        for (const wchar_t* architecture : architectures)
            EXPECT_EQ(RunHostCommand({L"mkdir", L"-p", m_csHostFolder + L"/print$/" + architecture}), 0);
    }
    ~ServerShare() { RunHostCommand({L"rm", L"-rf", m_csHostFolder}); }

    CVString& Name() { return m_csName; }
    CVString Folder(const wchar_t* architecture) const { return m_csName + L"\\print$\\" + architecture; }

private:
    CVString m_csName;
    CVString m_csHostFolder;
};

ByteBuffer Text(std::string_view text)
{
    return Bytes(text);
}

} // namespace

TEST(ProductServerCopiesAlone, PullsTheModelFromTheServersArchitectureFolder)
{
    const InstalledProduct local;
    ProductData product(local.Handle(), L"AB12", ProductData::MT_PRODUCT_UNIQUE_ID, {});

    // Only the architecture folder changes: the server's own name holds "x64" too.
    ServerShare server(L"srvx64", {L"x64"});
    const CVString root = server.Folder(L"x64") + kszModelTail;
    WriteBytes(root + L"\\AB12\\model.xml", Text("from the server"));
    EXPECT_EQ(product.GetDCPServerRootPath(server.Name()), root);
    EXPECT_TRUE(product.CopyDCPContentFromPrintServer(server.Name()));
    EXPECT_EQ(ReadBytes(local.DcpFolder() + L"\\AB12\\model.xml"), Text("from the server"));

    // A 32-bit server keeps the drivers in its own folder.
    ServerShare older(L"srv86", {L"W32X86"});
    WriteBytes(older.Folder(L"W32X86") + kszModelTail + L"\\AB12\\older.xml", Text("32-bit"));
    EXPECT_EQ(product.GetDCPServerRootPath(older.Name()), older.Folder(L"W32X86") + kszModelTail);
    EXPECT_TRUE(product.CopyDCPContentFromPrintServer(older.Name()));
    EXPECT_EQ(ReadBytes(local.DcpFolder() + L"\\AB12\\older.xml"), Text("32-bit"));

    ServerShare empty(L"srvnone", {});
    EXPECT_EQ(product.GetDCPServerRootPath(empty.Name()), L"");
    EXPECT_FALSE(product.CopyDCPContentFromPrintServer(empty.Name()));

    // Content that does not lie below the drivers' folder has no place on a share.
    ProductData elsewhere(nullptr, L"AB12", ProductData::MT_PRODUCT_UNIQUE_ID, {});
    EXPECT_EQ(elsewhere.GetDCPServerRootPath(server.Name()), L"");
    EXPECT_FALSE(elsewhere.CopyDCPContentFromPrintServer(server.Name()));

    CVString from = older.Folder(L"W32X86") + kszModelTail + L"\\AB12";
    CVString to = local.DcpFolder() + L"\\copy";
    CVString none;
    EXPECT_TRUE(product.CopyDCPContentFromServerPath(from, to));
    EXPECT_TRUE(Exists(to + L"\\older.xml"));
    EXPECT_FALSE(product.CopyDCPContentFromServerPath(none, to));
    EXPECT_FALSE(product.CopyDCPContentFromServerPath(from, none));
}

TEST(ProductServerCopiesAlone, AModelIdThatWouldLeaveTheFolderIsNotPulled)
{
    const InstalledProduct local;
    ServerShare server(L"srvx64", {L"x64"});
    for (const wchar_t* id : {L"..", L"a\\b", L"c:"})
    {
        ProductData product(local.Handle(), id, ProductData::MT_PRODUCT_UNIQUE_ID, {});
        EXPECT_FALSE(product.CopyDCPContentFromPrintServer(server.Name())) << id;
    }
}

TEST(ProductServerCopiesAlone, PushesASubFolderToEveryArchitectureFolderOfTheShare)
{
    const InstalledProduct local;
    ProductData product(local.Handle(), L"AB12", ProductData::MT_PRODUCT_UNIQUE_ID, {});
    local.Write(L"Settings\\defaults.xml", "pushed");
    CVString subFolder = L"Settings";

    ServerShare server(L"srvx64", {L"x64"});
    EXPECT_TRUE(product.PushDCPContentToPrintServer(server.Name(), subFolder));
    EXPECT_EQ(ReadBytes(server.Folder(L"x64") + kszModelTail + L"\\Settings\\defaults.xml"), Text("pushed"));
    EXPECT_FALSE(Exists(server.Folder(L"w32x86")));

    ServerShare both(L"srvboth", {L"w32x86", L"x64"});
    EXPECT_TRUE(product.PushDCPContentToPrintServer(both.Name(), subFolder));
    EXPECT_TRUE(Exists(both.Folder(L"w32x86") + kszModelTail + L"\\Settings\\defaults.xml"));
    EXPECT_TRUE(Exists(both.Folder(L"x64") + kszModelTail + L"\\Settings\\defaults.xml"));

    ServerShare none(L"srvnone", {});
    EXPECT_FALSE(product.PushDCPContentToPrintServer(none.Name(), subFolder));
    ProductData elsewhere(nullptr, L"AB12", ProductData::MT_PRODUCT_UNIQUE_ID, {});
    EXPECT_FALSE(elsewhere.PushDCPContentToPrintServer(server.Name(), subFolder));
    for (CVString outside : {L"..\\..", L"\\Settings", L"c:\\x"})
        EXPECT_FALSE(product.PushDCPContentToPrintServer(server.Name(), outside)) << outside.GetLpcwstr();

    // Nothing was copied.
    const auto failing = SWAP_IMPORT(SHFileOperationW, [](SHFILEOPSTRUCTW*) -> int { throw std::bad_alloc(); });
    EXPECT_FALSE(product.PushDCPContentToPrintServer(server.Name(), subFolder));
}
