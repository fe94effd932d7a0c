#include "utilities/utilitiesdll/win32/ActivationScope.h"

#include "utilities/utilitiesdll/foundation/ActivationContext.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <atomic>

namespace win32
{
namespace
{

// The library's context: made on first use, tried again after a failure, released at unload.
class LibraryContext
{
public:
    ~LibraryContext()
    {
        if (const HANDLE context = m_hContext.exchange(nullptr))
            ::ReleaseActCtx(context);
    }

    HANDLE Get()
    {
        if (!m_hContext)
            Create();
        return m_hContext;
    }

private:
    void Create()
    {
        HANDLE made = INVALID_HANDLE_VALUE;
        if (!CreateMyActivationContext(ThisModule(), &made))
            return;
        HANDLE none = nullptr;
        if (!m_hContext.compare_exchange_strong(none, made))
            ::ReleaseActCtx(made);
    }

    std::atomic<HANDLE> m_hContext = nullptr;
};

constinit LibraryContext s_oContext;

} // namespace

ActivationScope::ActivationScope()
{
    const HANDLE context = s_oContext.Get();
    m_bActive = context && ::ActivateActCtx(context, &m_ulCookie);
}

ActivationScope::~ActivationScope()
{
    const LastErrorKeeper keeper;
    if (m_bActive)
        ::DeactivateActCtx(0, m_ulCookie);
}

} // namespace win32
