#pragma once

#include "environment/product/ProductData.h"
#include "support/Files.h"
#include "support/TestPrinter.h"

#include <map>
#include <string_view>

// A printer of the family with a stored product unique id, whose product data lies where an unpack would put it.
class InstalledProduct
{
public:
    static constexpr wchar_t kszProductId[] = L"AB12";

    explicit InstalledProduct(const CVString& productId = kszProductId);

    const TestPrinter& Installed() const { return m_oPrinter; }
    HANDLE Handle() const { return m_oPrinter.Handle(); }
    // <driver directory>\3\Vorla\Product Data\Public\DCPs\q4<id>QN\V5.0, worked out without the library.
    const CVString& DcpFolder() const { return m_csDcpFolder; }
    // An ANSI text file below the DCP folder, with the folders on the way.
    void Write(const CVString& relativePath, std::string_view text) const;
    // Walks the DCP folder and stores the records in "VProductData".
    void Publish() const;
    // Identifies a model by name.
    ProductData Identify(const CVString& model) const;
    // Header -> data of the plain block in "VProductData"; none when the value is missing.
    std::optional<std::map<CVString, CVString>> StoredRecords() const;
    // The plain block in "VProductData".
    ByteBuffer StoredBlock() const;

private:
    TestPrinter m_oPrinter;
    CVString m_csDcpFolder;
};

// The plain block of "VProductData" as Python's struct builds it from those records.
ByteBuffer PythonProductBlock(const std::map<CVString, CVString>& records);
