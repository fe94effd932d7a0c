#include "utilities/utilitiesdll/foundation/Observer.h"

#include "utilities/utilitiesdll/win32/Compiler.h"

#include <tuple>

namespace
{

constexpr unsigned long kulNotificationsCategory = 0x10000000;

} // namespace

unsigned int IObserver::s_uiLastObserverId = 0;

IObserver::IObserver(const IObserver&) {}

IObserver& IObserver::operator=(const IObserver& other)
{
    if (this != &other)
    {
        DetachHandles();
        m_uiObserverId = s_uiLastObserverId++;
    }
    return *this;
}

IObserver::~IObserver() noexcept(false)
{
    DetachHandles();
}

void IObserver::DetachHandles()
{
    while (!m_oHandles.empty())
        (*m_oHandles.begin())->ObserverBeingDestroyed();
}

unsigned int IObserver::GetObserverId() const
{
    return m_uiObserverId;
}

CVString IObserver::GetObserverClassNameHeirarchy() const
{
    return L"IObserver " + win32::ReadableTypeName(typeid(*this));
}

CVString IObserver::GetDumpDisplayString(bool) const
{
    return GetObserverClassNameHeirarchy();
}

void IObserver::Dump(bool) const {}

SharedPtr<ObserverRef> IObserver::GetObserverRef(unsigned int priority)
{
    return SharedPtr<ObserverRef>(new ObserverRef(this, priority));
}

ObserverRef::ObserverRef(IObserver* observer, unsigned int priority)
    : m_poObserver(observer), m_uiObserverId(observer->GetObserverId()), m_uiPriority(priority)
{
    observer->m_oHandles.insert(this);
}

ObserverRef::~ObserverRef()
{
    IObserver* const owned = m_bOwns ? m_poObserver : nullptr;
    ObserverBeingDestroyed();
    try
    {
        delete owned;
    }
    catch (...)
    {
        // Whoever drops the last pointer to a handle can do nothing about it.
    }
}

void ObserverRef::ObserverBeingDestroyed()
{
    if (IObserver* observer = std::exchange(m_poObserver, nullptr))
        observer->m_oHandles.erase(this);
}

void ObserverRef::ProcessNotification(const INotification& notification, unsigned int)
{
    Dump(true);
    if (!DoesObserverExist())
        return;
    notification.Dump(false, kulNotificationsCategory);
    m_poObserver->ProcessNotification(notification, m_uiPriority);
}

CVString ObserverRef::GetDumpDisplayString(bool) const
{
    return {};
}

void ObserverRef::Dump(bool) const {}

bool ObserverRef::operator==(const ObserverRef& other) const
{
    return m_uiPriority == other.m_uiPriority && m_uiObserverId == other.m_uiObserverId;
}

bool ObserverRef::operator<(const ObserverRef& other) const
{
    return std::tie(m_uiPriority, m_uiObserverId) < std::tie(other.m_uiPriority, other.m_uiObserverId);
}
