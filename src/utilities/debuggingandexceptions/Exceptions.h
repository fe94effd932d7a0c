#pragma once

#include "utilities/debuggingandexceptions/VorlaException.h"

// The typed exceptions of the whole driver family: class, base and type code. Users see the code, so it never changes.
// Group 071 is VorlaComException's.

// clang-format off
#define Q4UTIL_TYPED_EXCEPTIONS(X) \
    X(ExceptionRegistryRequest, VorlaException, L"001:000") \
    X(ExceptionIndexOutOfBounds, VorlaException, L"002:000") \
    X(ExceptionNotEnoughBytesForDesiredDataType, VorlaException, L"003:000") \
    X(ExceptionNodeAccessOutOfBounds, VorlaException, L"004:000") \
    X(ExceptionTabCreationFailure, VorlaException, L"005:000") \
    X(ExceptionOperatingSystemFailure, VorlaException, L"006:000") \
    X(ExceptionSpoolerFailure, VorlaException, L"007:000") \
    X(ExceptionPrintJobFailure, VorlaException, L"008:000") \
    X(ExceptionProcessSpawnFailure, VorlaException, L"009:000") \
    X(ExceptionProcessWaitFailure, VorlaException, L"010:000") \
    X(ExceptionProcessFailure, VorlaException, L"011:000") \
    X(ExceptionPrintDriverFailure, VorlaException, L"012:000") \
    X(ExceptionPrinterFailure, VorlaException, L"013:000") \
    X(ExceptionUserFailure, VorlaException, L"014:000") \
    X(ExceptionApplicationFailure, VorlaException, L"015:000") \
    X(ExceptionUnknownKeyRequest, VorlaException, L"016:000") \
    X(ExceptionDuplicateDictionaryIndexEntry, VorlaException, L"017:000") \
    X(ExceptionDelayLoadDllLoadFailure, VorlaException, L"018:000") \
    X(ExceptionFeatureNotFound, VorlaException, L"019:000") \
    X(ExceptionFeatureIsOfADifferentType, VorlaException, L"020:000") \
    X(ExceptionWatermarkFailure, VorlaException, L"021:000") \
    X(ExceptionIteratorOutOfBounds, VorlaException, L"022:000") \
    X(ExceptionInvalidHandle, VorlaException, L"023:000") \
    X(ExceptionCommunicationsFailure, VorlaException, L"024:000") \
    X(ExceptionAutoDiscovery, ExceptionCommunicationsFailure, L"024:001") \
    X(ExceptionBEACON, ExceptionCommunicationsFailure, L"024:002") \
    X(ExceptionDLP, ExceptionCommunicationsFailure, L"024:003") \
    X(ExceptionHTTP, ExceptionCommunicationsFailure, L"024:004") \
    X(ExceptionIPP, ExceptionCommunicationsFailure, L"024:005") \
    X(ExceptionNETBIOS, ExceptionCommunicationsFailure, L"024:006") \
    X(ExceptionSNMP, ExceptionCommunicationsFailure, L"024:007") \
    X(ExceptionSOCKET, ExceptionCommunicationsFailure, L"024:008") \
    X(ExceptionUSB, ExceptionCommunicationsFailure, L"024:009") \
    X(ExceptionWSD, ExceptionCommunicationsFailure, L"024:010") \
    X(ExceptionAttributeValueTypeMismatch, VorlaException, L"025:000") \
    X(ExceptionUnhandledSyntax, VorlaException, L"026:000") \
    X(ExceptionInappropriateAttributeId, VorlaException, L"027:000") \
    X(ExceptionDuplicateAttributeId, VorlaException, L"028:000") \
    X(ExceptionInvalidAttributeOperationParamter, VorlaException, L"029:000") \
    X(ExceptionInvalidArgumentNullPointer, VorlaException, L"030:000") \
    X(ExceptionMissingOrBadPersistentAttributesFormat, VorlaException, L"031:000") \
    X(ExceptionIncompatibleCompressionFormat, VorlaException, L"032:000") \
    X(ExceptionMissingOrBadCompressedBufferFooter, VorlaException, L"033:000") \
    X(ExceptionCompression, VorlaException, L"034:000") \
    X(ExceptionFileOperationCompression, VorlaException, L"035:000") \
    X(ExceptionCabinetLibraryConstructionFailure, VorlaException, L"036:000") \
    X(ExceptionMissingOrBadAttributeBytesFormat, VorlaException, L"037:000") \
    X(ExceptionCpsuiOptitemNotFound, VorlaException, L"038:000") \
    X(ExceptionCpsuiDrvUpdateUISettingFailed, VorlaException, L"039:000") \
    X(ExceptionMicrosoftFeatureNotFound, VorlaException, L"040:000") \
    X(ExceptionMicrosoftDevmodeValueMappingFailed, VorlaException, L"041:000") \
    X(ExceptionMicrosoftPrivateDevmodeNotSafeForReverseEngineering, VorlaException, L"042:000") \
    X(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, VorlaException, L"043:000") \
    X(ExceptionIPrintCoreHelperReadFailure, VorlaException, L"044:000") \
    X(ExceptionIPrintCoreHelperWriteFailure, VorlaException, L"045:000") \
    X(ExceptionIPrintCoreHelperEnumerationFailure, VorlaException, L"046:000") \
    X(ExceptionInvalidPaperSizeData, VorlaException, L"047:000") \
    X(ExceptionAccessPriorToInitialization, VorlaException, L"048:000") \
    X(ExceptionMicrosoftBugInVistaPreRelease, VorlaException, L"049:000") \
    X(ExceptionFailedLockResource, VorlaException, L"050:000") \
    X(ExceptionUnsupportedFeatureRequest, VorlaException, L"051:000") \
    X(ExceptionDataCacheFailure, VorlaException, L"052:000") \
    X(ExceptionOemDataNotFoundInDevmode, VorlaException, L"053:000") \
    X(ExceptionDataEncrypterFailure, VorlaException, L"054:000") \
    X(ExceptionAutoPtrNull, VorlaException, L"055:000") \
    X(ExceptionClientJobDataFailure, VorlaException, L"056:000") \
    X(ExceptionInvalidFormName, VorlaException, L"057:000") \
    X(ExceptionNotAVrlCustomSize, VorlaException, L"058:000") \
    X(ExceptionCustomSizeByTheSameNameExists, VorlaException, L"059:000") \
    X(ExceptionFromGreaterThanToRange, VorlaException, L"060:000") \
    X(ExceptionInvalidPrinterHandle, VorlaException, L"061:000") \
    X(ExceptionPagesFormat, VorlaException, L"062:000") \
    X(ExceptionPageNumberTooLarge, VorlaException, L"063:000") \
    X(ExceptionPageNumberTooSmall, VorlaException, L"064:000") \
    X(ExceptionCreateFileForReading, ExceptionFile, L"065:001") \
    X(ExceptionCreateFileForWriting, ExceptionFile, L"065:002") \
    X(ExceptionReadFile, ExceptionFile, L"065:003") \
    X(ExceptionWriteFile, ExceptionFile, L"065:004") \
    X(ExceptionGroupMembershipFailure, VorlaException, L"066:000") \
    X(ExceptionMapInfModelNameToIniModelIdStringFailure, VorlaException, L"067:000") \
    X(ExceptionPrinterModelIdQueriedBeforeInitialized, VorlaException, L"068:000") \
    X(ExceptionRecursionDetectedInDevmodeHandler, VorlaException, L"069:000") \
    X(ExceptionMaximumSpecialPageItemsExceeded, VorlaException, L"070:000") \
    X(ExceptionOutOfMemory, VorlaException, L"072:000") \
    X(ExceptionInvalidArgument, VorlaException, L"073:000") \
    X(ExceptionWorkflowObjectNotInitialized, VorlaException, L"074:000") \
    X(ExceptionWorkflowObjectCreateMsFeatureMgrFailed, VorlaException, L"075:000") \
    X(ExceptionXMLConfigurationFileParseFailed, VorlaException, L"076:000") \
    X(ExceptionXMLConstraintFileParseFailed, VorlaException, L"077:000") \
    X(ExceptionXMLConstraintVersionMismatch, VorlaException, L"078:000") \
    X(ExceptionLowRightsStorage, VorlaException, L"079:000") \
    X(ExceptionSomethingBadHappened, VorlaException, L"080:000")
// clang-format on

// Catches all four file exceptions. It has no type code of its own.
class Q4UTIL_API ExceptionFile : public VorlaException
{
public:
    ExceptionFile(const CVString& message, const CVString& file, int line, const CVString& function,
                  const ExecutionContextStack* stack);
};

// Each class comes with a factory, named Get and the class name, whose result the raiser throws.
#define Q4UTIL_DECLARE_EXCEPTION(Name, Base, code)                                                                     \
    class Q4UTIL_API Name : public Base                                                                                \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(const CVString& message, const CVString& file, int line, const CVString& function,                        \
             const ExecutionContextStack* stack);                                                                      \
        CVString GetExceptionTypeByNumericCode() const override;                                                       \
    };                                                                                                                 \
    Q4UTIL_API Name Get##Name(const CVString& message, const CVString& file, int line, const CVString& function,       \
                              const ExecutionContextStack* stack);

Q4UTIL_TYPED_EXCEPTIONS(Q4UTIL_DECLARE_EXCEPTION)

#undef Q4UTIL_DECLARE_EXCEPTION
