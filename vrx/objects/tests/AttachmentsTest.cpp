// Attachments, observers and weak pointers.

#include "vrx/objects/Attachments.h"

#include "vrx/objects/UString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VRX::Objects;

namespace {

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class Counted : public ARefCounted {
public:
    explicit Counted(std::string name) : mName(std::move(name)) {}
    ~Counted() override { Log().push_back("deleted " + mName); }

private:
    std::string mName;
};

class Deletable : public IDelete {
public:
    explicit Deletable(std::string name) : mName(std::move(name)) {}
    ~Deletable() override { Log().push_back("deleted " + mName); }

private:
    std::string mName;
};

class Target : public AAttachable {
public:
    ~Target() { Log().push_back("target gone"); }
};

class Recorder : public IObserver {
public:
    explicit Recorder(std::string name) : mName(std::move(name)) {}
    void ReceiveNotification(UString* event, Observable*) override
    {
        Log().push_back(mName + " heard " + (event == WeakPtrEvents::PointerDeadEventID() ? "dead" : "other"));
        if (onNotify)
            onNotify();
    }
    std::function<void()> onNotify;

private:
    std::string mName;
};

class AttachmentsTest : public ::testing::Test {
protected:
    void SetUp() override { Log().clear(); }
    UString* key = Intern(L"attachment.test.key");
    UString* other = Intern(L"attachment.test.other");
};

}  // namespace

TEST_F(AttachmentsTest, NewestRecordHidesOlderUntilRemoved)
{
    auto* first = new Counted("first");
    auto* second = new Counted("second");
    {
        Target target;
        target.AddRefCountedAttachment(key, first);
        target.AddRefCountedAttachment(key, second);
        EXPECT_EQ(first->RefCount(), 1);
        EXPECT_EQ(target.GetAttachmentRefCountedData(key), second);
        EXPECT_EQ(target.GetAttachment(key)->GetKind(), Attachment::kRefCounted);
        EXPECT_EQ(target.GetAttachment(key)->Name(), key);
        EXPECT_TRUE(target.RemoveAttachment(key));
        EXPECT_EQ(Log(), std::vector<std::string>{"deleted second"});
        EXPECT_EQ(target.GetAttachmentRefCountedData(key), first);
        EXPECT_FALSE(target.RemoveAttachment(other));
        EXPECT_EQ(target.GetAttachment(other), nullptr);
        EXPECT_EQ(target.GetAttachmentVoidData(other), nullptr);
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"deleted second", "target gone", "deleted first"}));
}

TEST_F(AttachmentsTest, KindsDecideWhatIsReleased)
{
    int raw = 5;
    {
        Target target;
        target.AddVoidAttachment(other, &raw);
        target.AddIDeleteAttachment(key, new Deletable("owned"));
        target.AddRefCountedAttachment(Intern(L"attachment.test.null"), nullptr);
        EXPECT_EQ(target.GetAttachmentVoidData(other), &raw);
        // Member set forms only replace records of their own kind.
        EXPECT_FALSE(target.SetVoidAttachment(key, &raw));
        EXPECT_FALSE(target.SetRefCountedAttachment(other, nullptr));
        EXPECT_FALSE(target.SetIDeleteAttachment(Intern(L"attachment.test.missing"), nullptr));
        EXPECT_TRUE(target.SetIDeleteAttachment(key, new Deletable("replacement")));
        EXPECT_EQ(Log(), std::vector<std::string>{"deleted owned"});
        IDelete* held = target.GetAttachmentIDeleteData(key);
        EXPECT_TRUE(target.SetIDeleteAttachment(key, held));  // the same object: nothing happens
        EXPECT_EQ(Log().size(), 1u);
    }
    EXPECT_EQ(raw, 5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"deleted owned", "target gone", "deleted replacement"}));
}

TEST_F(AttachmentsTest, SetFormsOfRefCountedRecords)
{
    Target target;
    auto* a = new Counted("a");
    auto* b = new Counted("b");
    b->AddRef();  // kept by the test
    target.AddRefCountedAttachment(key, a);
    EXPECT_TRUE(target.SetRefCountedAttachment(key, a));
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_TRUE(target.SetRefCountedAttachment(key, b));
    EXPECT_EQ(Log(), std::vector<std::string>{"deleted a"});
    EXPECT_EQ(b->RefCount(), 2);

    // The static form converts the record to its own kind, releasing the object.
    int raw = 0;
    EXPECT_FALSE(target.SetVoidAttachment(key, &raw));
    EXPECT_TRUE(AAttachable::SetVoidAttachment(&target, key, &raw));
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_EQ(target.GetAttachment(key)->GetKind(), Attachment::kVoid);
    EXPECT_EQ(target.GetAttachmentVoidData(key), &raw);
    EXPECT_TRUE(AAttachable::SetRefCountedAttachment(&target, key, b));
    EXPECT_EQ(b->RefCount(), 2);
    EXPECT_FALSE(AAttachable::SetRefCountedAttachment(nullptr, key, b));
    EXPECT_FALSE(AAttachable::SetIDeleteAttachment(&target, other, nullptr));
    AAttachable::AddVoidAttachment(&target, other, &raw);
    EXPECT_EQ(target.GetAttachmentVoidData(other), &raw);
    target.ReleaseAttachments();
    EXPECT_EQ(target.Attachments(), nullptr);
    EXPECT_EQ(b->RefCount(), 1);
    b->ReleaseRef();
}

TEST_F(AttachmentsTest, ObservableListenersInOrderWithoutDuplicates)
{
    Observable source;
    Recorder one("one");
    Recorder two("two");
    Recorder three("three");
    source.AddListener(&one);
    source.AddListener(&two);
    source.AddListener(&one);
    source.AddListener(&three);
    EXPECT_EQ(source.ListenerCount(), 3);
    source.RemoveListener(&one);
    source.RemoveListener(&one);
    EXPECT_EQ(source.ListenerCount(), 2);
    source.AddListener(&one);

    // A listener that removes itself while notified does not make the loop
    // pass over the next listener; one added meanwhile hears the event too.
    Recorder late("late");
    two.onNotify = [&] {
        source.RemoveListener(&two);
        source.AddListener(&late);
    };
    source.NotifyObservers(Intern(L"attachment.test.event"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"two heard other", "three heard other", "one heard other",
                                               "late heard other"}));
    EXPECT_EQ(source.ListenerCount(), 3);
}

TEST_F(AttachmentsTest, TargetDeathReachesEveryWeakPointer)
{
    const int attachmentsBefore = WeakPtrObjAttachment::NetObjectCount();
    auto* target = new Target;
    WeakPtr<Target> first(target);
    WeakPtr<Target> second;
    second = target;
    EXPECT_EQ(first.Attachment(), second.Attachment());
    EXPECT_TRUE(first.IsValid());
    Recorder hearsFirst("first owner");
    Recorder hearsSecond("second owner");
    first.AddListener(&hearsFirst);
    second.AddListener(&hearsSecond);

    WeakPtrObjAttachment* attachment = first.Attachment();
    EXPECT_EQ(attachment->RefCount(), 3);
    EXPECT_EQ(attachment->Count()->RefCount(), 3);
    delete target;
    // The owners hear of the death in the order the weak pointers registered,
    // before the target's reference is gone.
    EXPECT_EQ(Log(), (std::vector<std::string>{"target gone", "first owner heard dead", "second owner heard dead"}));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(WeakPtrObjAttachment::NetObjectCount(), attachmentsBefore + 1);  // still alive
    EXPECT_EQ(attachment->RefCount(), 2);
    first.Reset();
    EXPECT_EQ(WeakPtrObjAttachment::NetObjectCount(), attachmentsBefore + 1);
    second = nullptr;
    EXPECT_EQ(WeakPtrObjAttachment::NetObjectCount(), attachmentsBefore);
    EXPECT_EQ(second.Get(), nullptr);
}

TEST_F(AttachmentsTest, ResetOnLiveTargetLeavesTheAttachment)
{
    Target target;
    {
        WeakPtr<Target> weak(&target);
        WeakPtr<Target> copy(weak);
        EXPECT_EQ(copy.Get(), &target);
        EXPECT_EQ(weak.Attachment()->RefCount(), 3);
        copy = weak;  // the same target: nothing changes
        EXPECT_EQ(weak.Attachment()->RefCount(), 3);
    }
    auto* attachment = static_cast<WeakPtrObjAttachment*>(
        target.GetAttachmentRefCountedData(WeakPtrObjAttachment::InterfaceID()));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->RefCount(), 1);
    EXPECT_EQ(attachment->Count()->RefCount(), 1);
    EXPECT_EQ(WeakPtrObjAttachment::Create(&target), attachment);
    EXPECT_EQ(attachment->ClassName(), Intern(L"WeakPtrObjAttachment"));
    EXPECT_EQ(attachment->GetInterface(WeakPtrObjAttachment::InterfaceID()), attachment);
    EXPECT_EQ(attachment->GetInterface(ARefCounted::InterfaceID()), attachment);
    EXPECT_EQ(WeakPtrObjAttachment::Create(nullptr), nullptr);
}
