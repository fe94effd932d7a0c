#include "utilities/utilitiesdll/foundation/Observer.h"

#include "support/Test.h"

#include <stdexcept>

struct RecordingObserver : IObserver
{
    void ProcessNotification(const INotification&, unsigned int priority) override { priorities.push_back(priority); }

    std::vector<unsigned int> priorities;
};

namespace
{

struct Notification : INotification
{
    void Dump(bool, unsigned long categoryMask) const override { masks.push_back(categoryMask); }

    mutable std::vector<unsigned long> masks;
};

struct ThrowsAtItsEnd : RecordingObserver
{
    explicit ThrowsAtItsEnd(int& counter) : ends(counter) {}

    ~ThrowsAtItsEnd() noexcept(false) override
    {
        ++ends;
        throw std::runtime_error("at the end");
    }

    int& ends;
};

} // namespace

TEST(Observer, AHandleDeliversWithItsOwnPriorityWhileTheObserverLives)
{
    const Notification notification;
    std::optional<RecordingObserver> observer(std::in_place);
    const auto handle = observer->GetObserverRef(7);
    const auto twin = observer->GetObserverRef(7);
    observer->GetObserverRef(7); // ends before the observer

    handle->ProcessNotification(notification, 1);
    EXPECT_THAT(observer->priorities, testing::ElementsAre(7));
    EXPECT_EQ(observer->GetDumpDisplayString(false), L"IObserver RecordingObserver");

    observer.reset();
    EXPECT_FALSE(handle->DoesObserverExist());
    EXPECT_FALSE(twin->DoesObserverExist());
    handle->ProcessNotification(notification, 1);
    EXPECT_THAT(notification.masks, testing::ElementsAre(0x10000000));
}

TEST(Observer, HandlesSortByPriorityThenByAge)
{
    RecordingObserver older;
    RecordingObserver newer;
    EXPECT_EQ(newer.GetObserverId(), older.GetObserverId() + 1);
    EXPECT_TRUE(newer.GetObserverRef(1) < older.GetObserverRef(2));
    EXPECT_TRUE(older.GetObserverRef(1) < newer.GetObserverRef(1));
    EXPECT_TRUE(older.GetObserverRef(1) == older.GetObserverRef(1));
    EXPECT_FALSE(older.GetObserverRef(1) == newer.GetObserverRef(1));
}

TEST(Observer, ACopyIsAnotherObserver)
{
    RecordingObserver source;
    RecordingObserver target;
    const auto ofSource = source.GetObserverRef(0);
    const auto ofTarget = target.GetObserverRef(0);

    EXPECT_EQ(RecordingObserver(source).GetObserverId(), source.GetObserverId() + 2);
    target = source;
    EXPECT_EQ(target.GetObserverId(), source.GetObserverId() + 3);
    EXPECT_TRUE(ofSource->DoesObserverExist());
    EXPECT_FALSE(ofTarget->DoesObserverExist());
}

TEST(Observer, OwningHandlesDeleteTheObserverOnce)
{
    int ends = 0;
    auto* observer = new ThrowsAtItsEnd(ends);
    auto first = observer->GetObserverRef(0);
    auto second = observer->GetObserverRef(0);
    first->TakeOwnership();
    second->TakeOwnership();
    EXPECT_TRUE(first.IsUnshared());

    first.Reset(nullptr);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(second->DoesObserverExist());
    second.Reset(nullptr);
    EXPECT_EQ(ends, 1);
}
