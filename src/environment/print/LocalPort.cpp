#include "environment/print/LocalPort.h"

#include "environment/print/internal/Xcv.h"

LocalPort::LocalPort() = default;

LocalPort::~LocalPort() = default;

bool LocalPort::AddLocalPort(const CVString& name)
{
    if (OpenPort(name))
        return true;
    const UniquePrinter monitor = OpenXcvToAdminister(XcvMonitorName(L"Local Port"));
    const DWORD size = (name.GetLength() + 1) * sizeof(wchar_t);
    if (!monitor || !CallXcv(monitor.Get(), L"AddPort", name.GetLpcwstr(), size, nullptr, 0))
        return false;
    m_csPortName = name;
    return true;
}

bool LocalPort::OpenPort(const CVString& name)
{
    if (!OpenXcvToAdminister(XcvPortName(name)))
        return false;
    m_csPortName = name;
    return true;
}
