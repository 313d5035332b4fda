// Memory budgets, pressures, the retry decision and the out-of-memory handler.

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/MemoryManager.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

constexpr unsigned long kMiB = 1024ul * 1024ul;

class Handler : public IOutOfMemoryHandler {
public:
    explicit Handler(int* deleted) : mDeleted(deleted) {}
    void Delete() override {
        ++*mDeleted;
        delete this;
    }
    bool RetryAllocation(EOutOfMemoryIn, int) override { return retry; }
    void OutOfMemory(EOutOfMemoryIn kind) override { notified.push_back(kind); }
    std::vector<EOutOfMemoryIn> notified;
    bool retry = false;

private:
    int* mDeleted;
};

class Cache : public IFreeCrawlable {
public:
    void FreeCrawl(float percentage) override {
        calls.push_back(percentage);
        factors.push_back(ObjModel::mMemoryScheduler.CrawlFactor());
    }
    std::vector<float> calls, factors;
};

class MemoryPolicy : public vrxtest::StartedObjModel {
protected:
    void SetUp() override {
        StartedObjModel::SetUp();
        ObjModel::mMemoryMonitor.Reset();
    }
    void TearDown() override {
        ObjModel::mMemoryMonitor.Reset();
        StartedObjModel::TearDown();
    }
};

}  // namespace

TEST_F(MemoryPolicy, RetryLowersTheSystemLimitStepByStep) {
    ObjModel::mMemoryMonitor.AddToSystemMemory(100 * kMiB);
    Cache cache;
    ObjModel::mMemoryScheduler.Add(&cache);
    EXPECT_TRUE(ObjModel::RetryOutOfMemory(eSystemMemory, 1));
    EXPECT_EQ(ObjModel::mMemoryMonitor.SystemMemoryLimit(), 100 * kMiB + 64 * kMiB);
    EXPECT_FLOAT_EQ(ObjModel::mMemoryMonitor.SystemMemoryPressure(), 100.0f / 164.0f);
    ASSERT_EQ(cache.calls.size(), 1u);
    EXPECT_EQ(cache.calls[0], 100.0f);
    EXPECT_FLOAT_EQ(cache.factors[0], 1.0f / 3.0f);
    EXPECT_EQ(ObjModel::mMemoryScheduler.CrawlFactor(), 1.0f);
    EXPECT_TRUE(ObjModel::RetryOutOfMemory(eSystemMemory, 2));
    EXPECT_EQ(ObjModel::mMemoryMonitor.SystemMemoryLimit(), 100 * kMiB);
    EXPECT_FLOAT_EQ(ObjModel::mMemoryMonitor.SystemMemoryPressure(), 1.0f);
    EXPECT_FALSE(ObjModel::RetryOutOfMemory(eSystemMemory, 3));
    EXPECT_EQ(cache.calls.size(), 2u);  // the third decision crawls nothing
    ObjModel::mMemoryScheduler.Remove(&cache);
}

TEST_F(MemoryPolicy, RetryKinds) {
    EXPECT_TRUE(ObjModel::RetryOutOfMemory(eSystemMemory, 2));
    EXPECT_EQ(ObjModel::mMemoryMonitor.SystemMemoryLimit(), 0x80000000ul);  // nothing counted
    EXPECT_TRUE(ObjModel::RetryOutOfMemory(eDeviceMemory, 2));
    EXPECT_EQ(ObjModel::mMemoryMonitor.DeviceMemoryLimit(), 0x40000000ul);
    Cache cache;
    ObjModel::mMemoryScheduler.Add(&cache);
    EXPECT_FALSE(ObjModel::RetryOutOfMemory(eFileStorage, 1));
    EXPECT_TRUE(cache.calls.empty());
    ObjModel::mMemoryScheduler.Remove(&cache);
}

TEST_F(MemoryPolicy, HandlerDecidesBeyondTheRetryCount) {
    int deleted = 0;
    Handler* h = new Handler(&deleted);
    h->retry = true;
    ObjModel::OutOfMemoryHandler(h);
    EXPECT_TRUE(ObjModel::RetryOutOfMemory(eSystemMemory, 3));
    ObjModel::OutOfMemoryHandler(h);  // the same handler: nothing happens
    EXPECT_EQ(deleted, 0);
    ObjModel::OutOfMemoryHandler(new Handler(&deleted));
    EXPECT_EQ(deleted, 1);
    ObjModel::Release();  // shutdown disposes of the handler
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(ObjModel::OutOfMemoryHandler(), nullptr);
}

TEST_F(MemoryPolicy, SystemExhaustionNotifiesOncePerStartAndAlwaysRaises) {
    int deleted = 0;
    Handler* h = new Handler(&deleted);
    ObjModel::OutOfMemoryHandler(h);
    EXPECT_THROW(ObjModel::HandleOutOfMemory(eSystemMemory), std::bad_alloc);
    EXPECT_EQ(ObjModel::mReservedMemory, nullptr);
    EXPECT_THROW(ObjModel::HandleOutOfMemory(eSystemMemory), std::bad_alloc);
    EXPECT_EQ(h->notified.size(), 1u);
    ObjModel::HandleOutOfMemory(eDeviceMemory);
    ObjModel::HandleOutOfMemory(eFileStorage);
    EXPECT_EQ(h->notified, (std::vector<EOutOfMemoryIn>{eSystemMemory, eDeviceMemory, eFileStorage}));
    ObjModel::OutOfMemoryHandler(nullptr);
    EXPECT_EQ(deleted, 1);
    ObjModel::HandleOutOfMemory(eDeviceMemory);  // no handler: no effect
}

TEST(MemoryMonitorTest, PressureMovesOnlyAfterTenMebibytes) {
    AMemoryMonitor monitor;
    monitor.AddToDeviceMemory(5 * kMiB);
    monitor.AddToDeviceMemory(5 * kMiB);
    EXPECT_EQ(monitor.DeviceMemoryPressure(), 0.0f);
    monitor.AddToDeviceMemory(5 * kMiB);
    EXPECT_FLOAT_EQ(monitor.DeviceMemoryPressure(), 15.0f / 1024.0f);
    monitor.ReduceFromDeviceMemory(5 * kMiB);
    EXPECT_FLOAT_EQ(monitor.DeviceMemoryPressure(), 15.0f / 1024.0f);
    monitor.ReduceFromDeviceMemory(6 * kMiB);
    EXPECT_FLOAT_EQ(monitor.DeviceMemoryPressure(), 4.0f / 1024.0f);
    monitor.DeviceMemoryLimit(0);
    monitor.UpdateDeviceMemoryPressure();
    EXPECT_EQ(monitor.DeviceMemoryLimit(), 0x40000000ul);
    monitor.Reset();
    EXPECT_EQ(monitor.DeviceMemoryInUse(), 0);
    EXPECT_EQ(monitor.SystemMemoryLimit(), 0x80000000ul);
}

TEST(MemorySettingsTest, LimitsAndRetryCount) {
    const unsigned long sys = ObjModel::mSysMemoryLimit;
    ObjModel::CPUMemoryLimit(123);
    EXPECT_EQ(ObjModel::mSysMemoryLimit, 123u);
    ObjModel::CPUMemoryLimit(sys);
    ObjModel::GPUMemoryLimit(0x40000000ul, true);
    EXPECT_TRUE(ObjModel::mForceCheckOnMemoryAvailableBeforeAllocation);
    ObjModel::GPUMemoryLimit(0x40000000ul, false);
    EXPECT_EQ(ObjModel::MaxRetryCount(), 3);
    ObjModel::MaxRetryCount(5);
    EXPECT_EQ(ObjModel::MaxRetryCount(), 5);
    ObjModel::MaxRetryCount(3);
}

TEST(PageHandleTest, ValidityAndIdentity) {
    PageHandle h(3, -1);
    EXPECT_TRUE(h.IsValid());
    h.Invalidate();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.ClassName(), Intern(L"PageHandle"));
    EXPECT_EQ(h.GetInterface(Intern(L"ARefCounted")), static_cast<IBaseInterface*>(&h));
    EXPECT_EQ(h.GetInterface(Intern(L"PageHandle")), static_cast<IBaseInterface*>(&h));
    EXPECT_EQ(h.GetInterface(Intern(L"Mutex")), nullptr);
    EXPECT_GE(h.CurObjectCount(), 1);
}
