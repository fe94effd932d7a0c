// Lets the library fail inside an execution context, and prints what it has to say about it.

#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <cstdio>

int main()
{
    try
    {
        const ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
            ECIE_PRINTER_EVENT, __FILE__, __func__, __LINE__, false, L"reading a number from two bytes"));
        ByteBuffer::createFromShortValue(1).getAsLongValue();
    }
    catch (const VorlaException& exception)
    {
        std::printf("Failure %ls\n%s", exception.GetExceptionIdentifierForUserDisplay().GetLpcwstr(), exception.what());
        return 0;
    }
    return 1;
}
