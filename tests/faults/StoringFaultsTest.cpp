// The main storing operations, each with its n-th allocation and its n-th write failing in turn.

#include "environment/print/DeviceSettingsManager.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/Impersonation.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/Test.h"
#include "support/TestPrinter.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/PersistentAttributes.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/storage/DataCache.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"
#include "utilities/utilitiesdll/storage/SimpleFileWithCompression.h"

#include <bit>
#include <cwchar>
#include <iterator>
#include <memory>

namespace
{

constexpr wchar_t kszName[] = L"value";
constexpr DWORD kdwSeed = 0x5EED;
constexpr long klFeature = 860;

// Large enough that a cache compresses it and a reader sees a half-written copy.
ByteBuffer Sample(unsigned char first, size_t size)
{
    ByteBuffer bytes;
    for (size_t index = 0; index < size; ++index)
        bytes.push_back(static_cast<unsigned char>(first + index % 7));
    return bytes;
}

const ByteBuffer kOld = Sample('a', 600);
const ByteBuffer kNew = Sample('A', 900);

// The failures that a writer documents besides its result: running out of memory, and what compressing raises then.
bool MayRunOutOfMemory(std::exception_ptr exception)
{
    return IsOneOf<std::bad_alloc, ExceptionCompression, ExceptionCabinetLibraryConstructionFailure>(exception);
}

bool FileWriteFailures(std::exception_ptr exception)
{
    return IsOneOf<ExceptionCreateFileForWriting, ExceptionWriteFile>(exception) || MayRunOutOfMemory(exception);
}

Reported ReportedBy(bool stored)
{
    return stored ? Reported::Stored : Reported::Failed;
}

// One row: the objects an operation needs, and the operation on them.
struct Subject
{
    virtual ~Subject() = default;
    StoringOperation operation;
};

// ---- A data-cache value

// What a cache's reader finds; nothing when it leaves the buffer alone (absent) or empties it (damaged).
std::optional<ByteBuffer> CachedValue(DataCache&& cache)
{
    const ByteBuffer untouched = Bytes("untouched");
    ByteBuffer out = untouched;
    cache.GetCachedBytesValue(kszName, out, nullptr, false);
    if (out == untouched || out.empty())
        return std::nullopt;
    return out;
}

struct CacheOfAPrinter : Subject
{
    IsolatedCommonData common;
    TestPrinter printer;
    DataCache cache{printer.Handle(), CVString(L"Faults"), false, kdwSeed, false};

    CacheOfAPrinter()
    {
        operation = {
            .restore = [this] { EXPECT_TRUE(cache.SetCachedValue(kszName, kOld, false)); },
            .store = [this] { return ReportedBy(cache.SetCachedValue(kszName, kNew, false)); },
            .documented = IsOneOf<std::bad_alloc>,
            .read =
                [this] { return CachedValue(DataCache(printer.Handle(), CVString(L"Faults"), false, kdwSeed, false)); },
            .oldValue = kOld,
            .newValue = kNew,
        };
    }
};

// As most callers do: a cache made for the one write, with its storage, and gone after it.
struct CacheOfAPrinterForOneWrite : Subject
{
    IsolatedCommonData common;
    TestPrinter printer;

    bool Store(const ByteBuffer& bytes) const
    {
        return DataCache(printer.Handle(), CVString(L"Faults"), false, kdwSeed, false)
            .SetCachedValue(kszName, bytes, false);
    }

    CacheOfAPrinterForOneWrite()
    {
        operation = {
            .restore = [this] { EXPECT_TRUE(Store(kOld)); },
            .store = [this] { return ReportedBy(Store(kNew)); },
            .documented = IsOneOf<std::bad_alloc, ExceptionDataCacheFailure>,
            .read =
                [this] { return CachedValue(DataCache(printer.Handle(), CVString(L"Faults"), false, kdwSeed, false)); },
            .oldValue = kOld,
            .newValue = kNew,
        };
    }
};

struct CacheOfAUser : Subject
{
    IsolatedRegistry registry;
    DataCache cache{HKEY_CURRENT_USER, CVString(L"Faults"), kdwSeed, true};

    CacheOfAUser()
    {
        operation = {
            .restore = [this] { EXPECT_TRUE(cache.SetCachedValue(kszName, kOld, false)); },
            .store = [this] { return ReportedBy(cache.SetCachedValue(kszName, kNew, false)); },
            .documented = IsOneOf<std::bad_alloc>,
            .read = [] { return CachedValue(DataCache(HKEY_CURRENT_USER, CVString(L"Faults"), kdwSeed, true)); },
            .oldValue = kOld,
            .newValue = kNew,
        };
    }
};

// ---- A low-rights blob, as it is, compressed and scrambled

enum class Blob
{
    Plain,
    Compressed,
    Scrambled,
};

template <Blob kind>
struct LowRightsBlob : Subject
{
    static constexpr wchar_t kszExtension[] = L".blob";
    static constexpr const wchar_t* kszNoPrinter = nullptr;
    IsolatedCommonData common;
    LowRightsStorage storage{kszNoPrinter, L"Faults", L"Blobs", nullptr, nullptr};

    static bool Store(LowRightsStorage& storage, ByteBuffer bytes)
    {
        if constexpr (kind == Blob::Scrambled)
            return storage.SetEncryptedLowRightsDataValuesToFile(kszName, bytes, nullptr, kszExtension);
        else
            return storage.SetLowRightsDataValuesToFile(kszName, bytes, kind == Blob::Compressed, nullptr,
                                                        kszExtension);
    }

    static std::optional<ByteBuffer> Read()
    {
        LowRightsStorage reader(kszNoPrinter, L"Faults", L"Blobs", nullptr, nullptr);
        const ByteBuffer absent = Bytes("absent");
        const ByteBuffer found =
            kind == Blob::Scrambled
                ? reader.GetEncryptedLowRightsDataValuesFromFile(kszName, absent, 0, nullptr, kszExtension)
                : reader.GetLowRightsDataValuesFromFile(kszName, absent, kind == Blob::Compressed, 0, nullptr,
                                                        kszExtension);
        return found == absent ? std::nullopt : std::optional(found);
    }

    LowRightsBlob()
    {
        operation = {
            .restore = [this] { EXPECT_TRUE(Store(storage, kOld)); },
            .store = [this] { return ReportedBy(Store(storage, kNew)); },
            .read = Read,
            .oldValue = kOld,
            .newValue = kNew,
        };
    }
};

// ---- A low-rights typed value, in a storage made for the one write as callers do

struct LowRightsValue : Subject
{
    static constexpr const wchar_t* kszNoPrinter = nullptr;
    static constexpr wchar_t kszSection[] = L"Faults";
    IsolatedCommonData common;
    // Made before any fault, as the caller's own.
    const CVString oldText = L"the old text";
    const CVString newText = L"the new text";

    static LowRightsStorage Storage() { return {kszNoPrinter, L"Faults", L"Values", nullptr, nullptr}; }

    static bool Store(const CVString& text) { return Storage().SetStringValue(kszSection, kszName, text); }

    static std::optional<ByteBuffer> Read()
    {
        const CVString found = Storage().GetStringValue(kszSection, kszName, L"");
        return found.IsEmpty() ? std::nullopt : std::optional(ByteBuffer(found));
    }

    LowRightsValue()
    {
        operation = {
            .restore = [this] { EXPECT_TRUE(Store(oldText)); },
            .store = [this] { return ReportedBy(Store(newText)); },
            .read = Read,
            .oldValue = ByteBuffer(oldText),
            .newValue = ByteBuffer(newText),
        };
    }
};

// ---- The same, while another thread uses eight other value files

// Whether two handles stand for one object. The import libraries lack the call.
bool AreOneObject(HANDLE one, HANDLE other)
{
    using Compare = BOOL(WINAPI*)(HANDLE one, HANDLE other);
    static const auto s_pfnCompare =
        std::bit_cast<Compare>(::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CompareObjectHandles"));
    return s_pfnCompare(one, other);
}

// Each call on a value file takes the file's lock, whose mutex the process keeps open among those of the files used
// last. Just before the write lets go of its lock, another thread uses eight other files, so that the process lets go
// of the mutex that the write still holds. Another process keeps that mutex open, as every process that uses the file
// does: a mutex closed before the write has let go of it stays held for good, and a reader waits for it in vain.
struct LowRightsValueInANinthFile : LowRightsValue
{
    // The caller's, made before any fault: storage objects themselves are swept above.
    LowRightsStorage writer = Storage();
    // Used by the other thread alone.
    LowRightsStorage other = Storage();
    int otherFiles = 0;
    // The write's lock, opened as another process holds it.
    win32::UniqueHandle lock;

    // Its names are made without the library, whose allocations may fail meanwhile.
    void UseEightOtherFiles()
    {
        for (int file = 0; file < 8; ++file)
        {
            wchar_t name[32] = {};
            std::swprintf(name, std::size(name), L"Other%d.data", ++otherFiles);
            std::vector<CVString> sections;
            other.EnumKeyNames(name, sections);
        }
    }

    void UseEightOtherFilesOnAnotherThread()
    {
        const auto use = [](void* self) -> DWORD {
            static_cast<LowRightsValueInANinthFile*>(self)->UseEightOtherFiles();
            return 0;
        };
        const win32::UniqueHandle thread(::CreateThread(nullptr, 0, use, this, 0, nullptr));
        ASSERT_TRUE(thread);
        ::WaitForSingleObject(thread.Get(), INFINITE);
    }

    bool StoreWhileTheLockGoes()
    {
        bool used = false;
        const auto releasing = SWAP_IMPORT(ReleaseMutex, [&](HANDLE mutex) {
            if (!used && AreOneObject(mutex, lock.Get()))
            {
                used = true;
                UseEightOtherFilesOnAnotherThread();
            }
            return ::ReleaseMutex(mutex);
        });
        return writer.SetStringValue(kszSection, kszName, newText);
    }

    LowRightsValueInANinthFile()
    {
        // The other files' mutexes fill the kept ones, so that each store lets go of as many as it makes.
        UseEightOtherFiles();
        const auto making = SWAP_IMPORT(
            CreateMutexExW, [&](SECURITY_ATTRIBUTES* attributes, const wchar_t* name, DWORD flags, DWORD access) {
                const HANDLE made = ::CreateMutexExW(attributes, name, flags, access);
                if (made && !lock)
                    lock = win32::UniqueHandle(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name));
                return made;
            });
        EXPECT_TRUE(writer.SetStringValue(kszSection, kszName, oldText));
        EXPECT_TRUE(lock);
        operation.store = [this] { return ReportedBy(StoreWhileTheLockGoes()); };
        // The reader waits for the lock as long as it takes, as one without the bound would: a lock left held shows
        // as a reader that waits in vain.
        operation.read = [this] {
            ::WaitForSingleObject(lock.Get(), INFINITE);
            ::ReleaseMutex(lock.Get());
            return Read();
        };
    }
};

// ---- Device settings, in a printer whose data is also mirrored in the registry

AttributeBytesRawList SettingsWith(long number)
{
    AttributeBytesRawList list;
    list.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(klFeature), AttributeBytesIntegerValue(number, true)));
    return list;
}

struct DeviceSettings : Subject
{
    static constexpr long klOld = 41;
    static constexpr long klNew = 42;
    TestPrinter installed;
    Printer printer{installed.Handle()};
    DeviceSettingsManager settings{printer};
    const AttributeBytesRawList oldList = SettingsWith(klOld);
    const AttributeBytesRawList newList = SettingsWith(klNew);

    std::optional<ByteBuffer> Read() const
    {
        try
        {
            Printer fresh(installed.Handle());
            const DeviceSettingsManager reader(fresh);
            if (reader.IsAttributeBytesListEmpty())
                return std::nullopt;
            return ByteBuffer::createFromLongValue(reader.GetIntegerValueFromAttributeBytes(klFeature));
        }
        catch (const VorlaException&)
        {
            return std::nullopt;
        }
    }

    DeviceSettings()
    {
        EXPECT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(installed.Handle(), true));
        operation = {
            .restore =
                [this] {
                    settings.SaveUpdatedDeviceSettingsFromDataModel(oldList);
                    EXPECT_EQ(Read(), ByteBuffer::createFromLongValue(klOld));
                },
            .store =
                [this] {
                    settings.SaveUpdatedDeviceSettingsFromDataModel(newList);
                    return Reported::Silent;
                },
            .documented = MayRunOutOfMemory,
            .read = [this] { return Read(); },
            .oldValue = ByteBuffer::createFromLongValue(klOld),
            .newValue = ByteBuffer::createFromLongValue(klNew),
        };
    }
};

// ---- A framed file

template <class File>
struct FramedFile : Subject
{
    TempFolder folder;
    CVString path = folder / L"framed.dat";

    std::optional<ByteBuffer> Read() const
    {
        try
        {
            ByteBuffer bytes;
            File(path).ReadTheFile(bytes, 0);
            return bytes;
        }
        catch (const ExceptionFile&)
        {
            return std::nullopt;
        }
    }

    FramedFile()
    {
        operation = {
            .restore = [this] { File(path).WriteTheFile(kOld, SimpleFile::FAAE_LEAVE_ATTRIBUTES); },
            .store =
                [this] {
                    File(path).WriteTheFile(kNew, SimpleFile::FAAE_LEAVE_ATTRIBUTES);
                    return Reported::Stored;
                },
            .documented = FileWriteFailures,
            .read = [this] { return Read(); },
            .oldValue = kOld,
            .newValue = kNew,
        };
    }
};

// ---- A persistent-attributes blob, which must always hold what its table holds

AttributeBytesNameSpaces NameSpacesWith(long number)
{
    AttributeBytesNameSpaces nameSpaces;
    nameSpaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, SettingsWith(number));
    nameSpaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDevicePropNameSpace, SettingsWith(-number));
    return nameSpaces;
}

ByteBuffer StateOf(const AttributeBytesNameSpaces& nameSpaces)
{
    ByteBuffer state;
    nameSpaces.GetAttributeBytesNameSpacesState(state);
    return state;
}

struct PersistentBlob : Subject
{
    PersistentAttributes attributes;
    const AttributeBytesNameSpaces oldNameSpaces = NameSpacesWith(1);
    const AttributeBytesNameSpaces newNameSpaces = NameSpacesWith(2);

    // The table as the object gives it, when its blob gives the same.
    std::optional<ByteBuffer> Read() const
    {
        const ByteBuffer table = StateOf(attributes.GetAttributeBytesNameSpaces());
        const ByteBuffer blob =
            StateOf(PersistentAttributes(attributes.GetPersistentAttributesState()).GetAttributeBytesNameSpaces());
        return table == blob ? table : Bytes("blob and table disagree");
    }

    PersistentBlob()
    {
        operation = {
            .restore = [this] { attributes.SetAttributeBytesNameSpaces(oldNameSpaces); },
            .store =
                [this] {
                    attributes.SetAttributeBytesNameSpaces(newNameSpaces);
                    return Reported::Stored;
                },
            .documented = MayRunOutOfMemory,
            .read = [this] { return Read(); },
            .oldValue = StateOf(oldNameSpaces),
            .newValue = StateOf(newNameSpaces),
        };
    }
};

// ---- The table

template <class Row>
std::unique_ptr<Subject> Make()
{
    return std::make_unique<Row>();
}

struct Operation
{
    const char* name;
    std::unique_ptr<Subject> (*make)();
};

const Operation kaOperations[] = {
    {"CachedValueOfAPrinter", Make<CacheOfAPrinter>},
    {"CachedValueOfAPrinterForOneWrite", Make<CacheOfAPrinterForOneWrite>},
    {"CachedValueOfAUser", Make<CacheOfAUser>},
    {"LowRightsBlob", Make<LowRightsBlob<Blob::Plain>>},
    {"CompressedLowRightsBlob", Make<LowRightsBlob<Blob::Compressed>>},
    {"ScrambledLowRightsBlob", Make<LowRightsBlob<Blob::Scrambled>>},
    {"LowRightsValue", Make<LowRightsValue>},
    {"LowRightsValueInANinthFile", Make<LowRightsValueInANinthFile>},
    {"DeviceSettings", Make<DeviceSettings>},
    {"FileWithCrc", Make<FramedFile<SimpleFileWithCrc>>},
    {"FileWithCompression", Make<FramedFile<SimpleFileWithCompression>>},
    {"PersistentAttributes", Make<PersistentBlob>},
};

class StoringUnderFaults : public testing::TestWithParam<std::tuple<Operation, Fault>>
{
};

TEST_P(StoringUnderFaults, FailsCleanlyOrStores)
{
    const auto& [operation, fault] = GetParam();
    const std::unique_ptr<Subject> subject = operation.make();
    // Once without a fault, so that what the library makes on first use is there before handles are counted.
    subject->operation.restore();
    const size_t runs = FailEachCallInTurn(fault, subject->operation);
    RecordProperty("runs", static_cast<int>(runs));
}

// The spooler switches to its own identity for some of its work, and must be back in its client's at every end.
TEST_P(StoringUnderFaults, FailsCleanlyOrStoresAsTheSpoolerServingAClient)
{
    if (RerunAsSpooler())
        return;
    const auto& [operation, fault] = GetParam();
    const std::unique_ptr<Subject> subject = operation.make();
    const ImpersonatedClient client;
    subject->operation.restore();
    FailEachCallInTurn(fault, subject->operation);
}

std::string NameOf(const testing::TestParamInfo<std::tuple<Operation, Fault>>& info)
{
    const auto& [operation, fault] = info.param;
    return std::string(operation.name) + (fault == Fault::Allocation ? "_Allocation" : "_Write");
}

INSTANTIATE_TEST_SUITE_P(Table, StoringUnderFaults,
                         testing::Combine(testing::ValuesIn(kaOperations),
                                          testing::Values(Fault::Allocation, Fault::Write)),
                         NameOf);

} // namespace
