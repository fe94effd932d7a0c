#pragma once

// Observers, and the handles through which senders reach them. Nothing here is synchronised: one thread at a time
// makes observers, hands out handles and delivers notifications.

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/foundation/SharedPtr.h"

#include <set>

class ObserverRef;

// An event. The modules that send events define their kinds.
class Q4UTIL_API INotification
{
public:
    virtual ~INotification() = default;

    // Gives the diagnostic output of the categories in the mask.
    virtual void Dump(bool detailed, unsigned long categoryMask) const = 0;
};

// The base of whatever wants to be told of events. Each observer has an id of its own, counted up from 0.
class Q4UTIL_API IObserver
{
public:
    IObserver() = default;
    // Tells all its handles that it is gone.
    virtual ~IObserver() noexcept(false);

    virtual unsigned int GetObserverId() const;
    virtual void ProcessNotification(const INotification& notification, unsigned int priority) = 0;
    // "IObserver " and the name of the object's class.
    virtual CVString GetObserverClassNameHeirarchy() const;
    virtual CVString GetDumpDisplayString(bool detailed) const;
    virtual void Dump(bool detailed) const;

    // A new handle, which does not own the observer.
    SharedPtr<ObserverRef> GetObserverRef(unsigned int priority);

protected:
    // A copy is another observer, with a new id and no handles. To the handles of one assigned to, it is gone.
    IObserver(const IObserver& other);
    IObserver& operator=(const IObserver& other);

private:
    friend class ObserverRef;

    void DetachHandles();

    static unsigned int s_uiLastObserverId;

    // Not counted, or an owning handle and its observer would keep each other alive. A handle removes itself.
    std::set<ObserverRef*> m_oHandles;
    unsigned int m_uiObserverId = s_uiLastObserverId++;
};

// A sender's handle on an observer. It may outlive the observer, and then delivers nothing.
class Q4UTIL_API ObserverRef final
{
public:
    ObserverRef(const ObserverRef&) = delete;
    ObserverRef& operator=(const ObserverRef&) = delete;
    ~ObserverRef();

    // The observer is given the handle's own priority. Its exceptions pass through.
    virtual void ProcessNotification(const INotification& notification, unsigned int unused);
    // Diagnostic hooks; they give nothing.
    virtual CVString GetDumpDisplayString(bool detailed) const;
    virtual void Dump(bool detailed) const;

    bool DoesObserverExist() const { return m_poObserver != nullptr; }
    unsigned int GetObserverPriority() const { return m_uiPriority; }
    unsigned int GetObserverId() const { return m_uiObserverId; }

    // From now on the handle's end deletes the observer, swallowing whatever that throws.
    void TakeOwnership() { m_bOwns = true; }
    void ObserverBeingDestroyed();

    // By priority, then by the observer's id.
    bool operator==(const ObserverRef& other) const;
    bool operator<(const ObserverRef& other) const;

private:
    friend class IObserver;

    ObserverRef(IObserver* observer, unsigned int priority);

    IObserver* m_poObserver;
    bool m_bOwns = false;
    unsigned int m_uiObserverId;
    unsigned int m_uiPriority;
};
