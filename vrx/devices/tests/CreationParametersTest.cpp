#include <functional>

#include "DevicesTestSupport.h"

namespace devtest {
namespace {

TEST(CreationParameters, DefaultsCopiesAndEquality) {
    ACreationParameters a;
    EXPECT_EQ(a.mClassName, nullptr);
    EXPECT_EQ(a.mBackBufferFormat, EFORMAT_B8G8R8A8);
    EXPECT_EQ(a.mDepthStencilFormat, EFORMAT_D24S8);
    EXPECT_EQ(a.mThirdSetting, 3);
    EXPECT_TRUE(a.mWindowed);
    ACreationParameters b(reinterpret_cast<void*>(0x10), static_cast<UString*>(nullptr));
    EXPECT_EQ(b.mClassName, Intern(L"VirtualDeviceGL"));
    // Attachments take no part in equality and are not copied.
    ACreationParameters c(b);
    c.AddVoidAttachment(Intern(L"note"), &c);
    EXPECT_TRUE(c == b);
    auto* clone = static_cast<ACreationParameters*>(c.Clone());
    EXPECT_TRUE(*clone == b);
    EXPECT_EQ(clone->Attachments(), nullptr);
    clone->mLastWord = 7;
    EXPECT_FALSE(*clone == b);
    delete clone;
}

TEST(CreationParameters, FromSettingsKeepsDefaultDepthFormat) {
    DeviceSettingsDesc desc;
    desc.mClassName = Intern(L"VirtualDeviceGLCore");
    desc.mClassWord = 9;
    desc.mAdapter = 2;
    desc.mDeviceType = 3;
    desc.mBackBufferFormat = EFORMAT_R8G8B8A8_UNORM;
    desc.mDepthStencilFormat = EFORMAT_D32_FLOAT;
    desc.mWindowed = false;
    desc.mDiagnostic = true;
    ACreationParameters p(reinterpret_cast<void*>(0x20), &desc);
    EXPECT_EQ(p.mClassName, desc.mClassName);
    EXPECT_EQ(p.mClassWord, 9u);
    EXPECT_EQ(p.mAdapter, 2);
    EXPECT_EQ(p.mDeviceType, 3);
    EXPECT_EQ(p.mBackBufferFormat, EFORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(p.mDepthStencilFormat, EFORMAT_D24S8);
    EXPECT_FALSE(p.mWindowed);
    EXPECT_TRUE(p.mDiagnostic);
    EXPECT_EQ(p.mWindow, reinterpret_cast<void*>(0x20));
}

// An enumerator over fixed format lists that validates what a predicate says.
class FixedEnumerator : public ADeviceEnumerator {
public:
    std::vector<EFormat> displays, backs, depths;
    std::function<bool(const SDeviceConfig&)> valid = [](const SDeviceConfig&) { return true; };
    bool modesValid = true;
    mutable std::vector<int> typesSeen;

    bool Enumerate(DeviceSettingsList&) const override { return true; }
    bool ValidateDeviceSetting(const SDeviceConfig& c, DeviceSettingsDesc* d) const override {
        typesSeen.push_back(c.mDeviceType);
        if (!valid(c)) return false;
        if (d) {
            d->mAdapter = c.mAdapter;
            d->mDeviceType = c.mDeviceType;
            d->mBackBufferFormat = c.mBackBufferFormat;
            d->mDepthStencilFormat = c.mDepthStencilFormat;
            d->mWindowed = c.mWindowed;
        }
        return true;
    }
    bool ValidateFormat(int, EDeviceType, EFormat, ERasterUsage, EFormat) const override { return true; }
    bool GetValidDisplayModes(int, EDeviceType, CDisplayModeList&) const override { return true; }
    bool GetValidDisplayModes(int, EDeviceType, EFormat, CDisplayModeList& modes) const override {
        SDisplayModeDesc m;
        m.mValues[0] = 1920;
        modes.Append(m);
        return modesValid;
    }
    bool GetValidBackBufferFormats(int, EDeviceType, FormatList&) const override { return true; }
    bool GetValidDepthStencilFormats(int, EDeviceType, FormatList&) const override { return true; }
    bool GetAdapterInfo(int, KString&, KString&, KString&, unsigned&, unsigned long&) const override {
        return true;
    }
    bool GetValidMultiSampleList(int, EDeviceType, EFormat, bool, MultiSampleList& list) const override {
        list.Append(_MultiSampleDesc{4, 0});
        return true;
    }
    int DisplayFormatCount() const override { return static_cast<int>(displays.size()); }
    const EFormat* DisplayFormatArray() const override { return displays.data(); }
    int BackBufferFormatCount() const override { return static_cast<int>(backs.size()); }
    const EFormat* BackBufferFormatArray() const override { return backs.data(); }
    int DepthBufferFormatCount() const override { return static_cast<int>(depths.size()); }
    const EFormat* DepthBufferFormatArray() const override { return depths.data(); }
};

TEST(DeviceEnumerator, NoDisplayFormatsAddsNothing) {
    FixedEnumerator e;
    e.backs = {EFORMAT_B8G8R8A8};
    e.depths = {EFORMAT_D24S8};
    DeviceSettingsList list;
    EXPECT_EQ(e.EnumerateDevice(0, 1, list), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(DeviceEnumerator, ListsValidCombinationsWindowedFirst) {
    FixedEnumerator e;
    e.displays = {EFORMAT_B8G8R8A8};
    e.backs = {EFORMAT_B8G8R8A8, EFORMAT_R8G8B8A8_UNORM};
    e.depths = {EFORMAT_D24S8};
    e.valid = [](const SDeviceConfig& c) { return c.mBackBufferFormat == EFORMAT_B8G8R8A8; };
    DeviceSettingsList list;
    EXPECT_EQ(e.EnumerateDevice(1, 3, list), 2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list[0]->mWindowed);
    EXPECT_FALSE(list[1]->mWindowed);
    EXPECT_EQ(list[0]->mDisplayModes.Count(), 1);
    EXPECT_EQ(list[0]->mMultiSamples.Count(), 1);
    EXPECT_EQ(list[0]->mAdapter, 1);
}

TEST(DeviceEnumerator, AdapterWalksDeviceTypesOneThreeTwo) {
    FixedEnumerator e;
    e.displays = {EFORMAT_B8G8R8A8};
    e.backs = {EFORMAT_B8G8R8A8};
    e.depths = {EFORMAT_D24S8};
    DeviceSettingsList list;
    EXPECT_EQ(e.EnumerateAdapter(0, list), 6);
    ASSERT_EQ(e.typesSeen.size(), 6u);
    EXPECT_EQ(e.typesSeen[0], 1);
    EXPECT_EQ(e.typesSeen[2], 3);
    EXPECT_EQ(e.typesSeen[4], 2);
    // A display format whose modes are refused contributes nothing.
    e.modesValid = false;
    DeviceSettingsList none;
    EXPECT_EQ(e.EnumerateAdapter(0, none), 0);
}

}  // namespace
}  // namespace devtest
