// Texture-function framework: identity, keys composed over sub-textures,
// tree-wide bake preparation, counted slots, the diagnostic pattern and the
// procedural data record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

namespace {

using namespace VRX::Devices;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;
using VRX::Objects::AutoPtr;
using VRX::Objects::Intern;
using VRX::Objects::StringBuilder;

const std::wstring kIdentityKey =
    L"{ 1.000000, 0.000000, 0.000000, 0.000000 },{ 0.000000, 1.000000, 0.000000, 0.000000 },"
    L"{ 0.000000, 0.000000, 1.000000, 0.000000 },{ 0.000000, 0.000000, 0.000000, 1.000000 }_1_1";

// A leaf whose key can be made to fail and which records bake calls.
class Leaf : public ATextureFunction {
public:
    Leaf(std::vector<std::string>* log, std::string tag, bool keyable = true)
        : ATextureFunction(L"Constant", 0), mLog(log), mTag(std::move(tag)), mKeyable(keyable) {}
    vec4<float> Evaluate(const vec3<float>&) const override { return {}; }
    bool CreateKey(StringBuilder& b) const override {
        if (mLog) mLog->push_back("key " + mTag);
        b.Add(L"L");
        return mKeyable;
    }
    void StartEvaluationImp(const vec2<int>&, AVirtualDevice&) override { mLog->push_back("start " + mTag); }
    void EndEvaluationImp() override { mLog->push_back("end " + mTag); }
    std::vector<std::string>* mLog;
    std::string mTag;
    bool mKeyable;
};

// A parent with three counted slots.
class Parent : public ATextureFunction {
public:
    Parent() : ATextureFunction(L"Checker", 0) {
        for (auto& s : mSlots) s = NewConstant({0, 0, 0, 1});
    }
    ~Parent() override {
        for (auto& s : mSlots) ReleaseSubTexture(s);
    }
    int SubTextureCount() const override { return 3; }
    ATextureFunction* SubTextureFunction(int i) const override { return i >= 0 && i < 3 ? mSlots[i] : nullptr; }
    vec4<float> Evaluate(const vec3<float>&) const override { return {}; }
    void StartEvaluationImp(const vec2<int>&, AVirtualDevice&) override {
        if (mLog) mLog->push_back("start parent");
    }
    void EndEvaluationImp() override {
        if (mLog) mLog->push_back("end parent");
    }
    bool Set(int i, ATextureFunction* f) { return AssignSubTexture(mSlots[i], f); }
    ATextureFunction* mSlots[3] = {};
    std::vector<std::string>* mLog = nullptr;
};

std::wstring KeyOf(const ATextureFunction& f, bool* ok = nullptr) {
    StringBuilder b;
    const bool r = f.CreateKey(b);
    if (ok) *ok = r;
    return b.Text();
}

TEST(TextureFunction, IdentityAndLiveCount) {
    const int before = ConstantTexture().CurObjectCount() - 1;
    {
        AutoPtr<ConstantTexture> c(new ConstantTexture);
        EXPECT_EQ(c->CurObjectCount(), before + 1);
        EXPECT_EQ(c->ClassName(), Intern(L"ATextureFunction"));
        EXPECT_EQ(c->GetInterface(Intern(L"ATextureFunction")), c.Get());
        EXPECT_EQ(c->GetInterface(Intern(L"ARefCounted")), c.Get());
        EXPECT_EQ(c->GetInterface(Intern(L"Nothing")), nullptr);
        EXPECT_EQ(c->Name(), Intern(L"Constant"));
        EXPECT_EQ(c->Dimension(), 0);
        EXPECT_TRUE(c->RepeatX());
        EXPECT_TRUE(c->RepeatY());
        EXPECT_FALSE(c->IsTileable());
        EXPECT_EQ(c->SubTextureCount(), 0);
        EXPECT_EQ(c->SubTextureFunction(0), nullptr);
    }
    {
        AutoPtr<Parent> p(new Parent);  // three constants inside
        EXPECT_EQ(p->CurObjectCount(), before + 4);
    }
    EXPECT_EQ(ConstantTexture().CurObjectCount(), before + 1);
}

TEST(TextureFunction, ConstantKeyAndEvaluate) {
    ConstantTexture c({0.5f, 0.25f, 1.0f, 1.0f});
    c.mTransform(3, 0) = 7.0f;  // the constant's key ignores the transform
    c.RepeatX(false);
    bool ok = false;
    EXPECT_EQ(KeyOf(c, &ok), L"Constant_{ 0.500000, 0.250000, 1.000000, 1.000000 }");
    EXPECT_TRUE(ok);
    const vec4<float> v = c.Evaluate({123.0f, -4.0f, 9.0f});
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.25f);
}

TEST(TextureFunction, BaseKeyOfUntouchedAndTransformedFunctions) {
    AutoPtr<Parent> p(new Parent);
    const std::wstring sub = L"{Constant_{ 0.000000, 0.000000, 0.000000, 1.000000 }}";
    EXPECT_EQ(KeyOf(*p), kIdentityKey + sub + sub + sub);
    p->mTransform(3, 1) = 0.5f;
    p->RepeatY(false);
    const std::wstring key = KeyOf(*p);
    EXPECT_NE(key.find(L"{ 0.000000, 0.500000, 0.000000, 1.000000 }_1_0{"), std::wstring::npos) << key;
}

TEST(TextureFunction, FailedSubTextureKeyStopsAfterItsBrace) {
    std::vector<std::string> log;
    AutoPtr<Parent> p(new Parent);
    p->Set(0, new Leaf(&log, "a"));
    p->Set(1, new Leaf(&log, "b", false));
    p->Set(2, new Leaf(&log, "c"));
    bool ok = true;
    const std::wstring key = KeyOf(*p, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(key, kIdentityKey + L"{L}{L}");
    EXPECT_EQ(log, (std::vector<std::string>{"key a", "key b"}));
}

class TextureFunctionBake : public devtest::DeviceFixture {};

TEST_F(TextureFunctionBake, StartAndEndWalkTheTreeDepthFirst) {
    std::vector<std::string> log;
    AutoPtr<Parent> root(new Parent);
    Parent* inner = new Parent;
    inner->mLog = &log;
    root->mLog = &log;
    inner->Set(2, new Leaf(&log, "x"));
    root->Set(0, inner);
    root->Set(1, new Leaf(&log, "y"));
    root->StartEvaluation({4, 4}, *device);
    root->EndEvaluation();
    EXPECT_EQ(log, (std::vector<std::string>{"start parent", "start parent", "start x", "start y", "end parent",
                                             "end parent", "end x", "end y"}));
}

TEST(TextureFunction, SlotsTakeTheNewReferenceBeforeReleasingTheOld) {
    AutoPtr<Parent> p(new Parent);
    ATextureFunction* first = p->mSlots[0];
    EXPECT_EQ(first->RefCount(), 1);
    // Reassigning the same function keeps it alive.
    EXPECT_TRUE(p->Set(0, first));
    EXPECT_EQ(p->mSlots[0], first);
    EXPECT_EQ(first->RefCount(), 1);
    // Null is refused: a required slot always holds a function.
    EXPECT_FALSE(p->Set(0, nullptr));
    EXPECT_EQ(p->mSlots[0], first);
    AutoPtr<ConstantTexture> shared(new ConstantTexture);
    p->Set(1, shared.Get());
    p->Set(2, shared.Get());
    EXPECT_EQ(shared->RefCount(), 3);
    p.Reset();
    EXPECT_EQ(shared->RefCount(), 1);
}

TEST(TextureFunction, DefaultPattern) {
    struct Case {
        vec3<float> p;
        bool red;
    } cases[] = {
        {{0.55f, 0.5f, 0}, true},  {{0.3f, 0.5f, 0}, false}, {{0.5f, 0.5f, 0}, true},
        {{2.05f, -0.95f, 9}, true}, {{0.1f, 0.85f, 0}, true}, {{0.5f, 0.1f, 0}, false},
    };
    for (const auto& c : cases) {
        const vec4<float> v = DefaultTextureFunction(c.p);
        EXPECT_EQ(v.x, c.red ? 1.0f : 0.0f) << c.p.x << "," << c.p.y;
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.w, 1.0f);
    }
}

// A tileable function for the domain test.
class Tileable : public ConstantTexture {
public:
    bool IsTileable() const override { return true; }
};

TEST(ProceduralTextureDataTest, ConstructionDomainAndReferences) {
    AutoPtr<ConstantTexture> f(new ConstantTexture);
    auto* data = new ProceduralTextureData(f.Get(), {64, 32, 2}, 0, false, VRX::Objects::EFORMAT_B8G8R8A8);
    EXPECT_EQ(f->RefCount(), 2);
    EXPECT_EQ(data->mUsage, 0);
    EXPECT_EQ(data->mMipLevels, 0);
    EXPECT_FALSE(data->mReadable);
    EXPECT_EQ(data->mFormat, VRX::Objects::EFORMAT_B8G8R8A8);
    vec3<float> lo, hi;
    data->GetTextureDomain(lo, hi);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(hi.x, 64.0f);
    EXPECT_EQ(hi.y, 32.0f);
    EXPECT_EQ(hi.z, 2.0f);
    EXPECT_EQ(data->ClassName(), Intern(L"ProceduralTextureData"));
    EXPECT_EQ(data->GetInterface(Intern(L"ProceduralTextureData")), data);
    EXPECT_EQ(data->GetInterface(Intern(L"ATextureFunction")), nullptr);

    // A tileable function answers the unit box whatever is stored.
    AutoPtr<Tileable> t(new Tileable);
    data->Function(t.Get());
    EXPECT_EQ(f->RefCount(), 1);
    data->mDomainMin = {-5, -5, -5};
    data->GetTextureDomain(lo, hi);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(hi.x, 1.0f);
    EXPECT_EQ(hi.z, 1.0f);
    data->Delete();
    EXPECT_EQ(t->RefCount(), 1);
}

}  // namespace
