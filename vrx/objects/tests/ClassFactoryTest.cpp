// The class factory: registration, creation by name, ownership and listings.

#include <gtest/gtest.h>

#include <memory>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace {

int gInitializedOnce = 0;
int gPlainDeleted = 0;

// A reference-counted plug-in prototype with a category.
class Device : public ARefCounted, public IPlugInObject, public ICategory, public IOneTimeInitialize {
public:
    explicit Device(const wchar_t* name, UString* category = nullptr) : IPlugInObject(Intern(name)), mCat(category) {}
    static UString* InterfaceID() {
        static UString* id = Intern(L"Device");
        return id;
    }
    IBaseInterface* GetInterface(UString* name) override {
        if (name == InterfaceID()) return this;
        return ARefCounted::GetInterface(name);
    }
    UString* ClassName() const override { return InterfaceID(); }
    IClone* Clone() const override { return new Device(*this); }
    UString* SuperClass() const override { return Intern(L"ARefCounted"); }
    UString* Category() const override { return mCat; }
    void Category(UString* c) override { mCat = c; }
    void InitializeOnce() override { ++gInitializedOnce; }

private:
    UString* mCat;
};

// A prototype the factory owns outright.
class Plain : public IClone, public AUniqueName {
public:
    explicit Plain(const wchar_t* name) : AUniqueName(Intern(name)) {}
    ~Plain() override { ++gPlainDeleted; }
    IClone* Clone() const override { return new Plain(*this); }
};

class Nameless : public IClone {
public:
    IClone* Clone() const override { return new Nameless; }
};

class ClassFactoryTest : public vrxtest::StartedObjModel {
protected:
    void SetUp() override {
        StartedObjModel::SetUp();
        gInitializedOnce = 0;
        gPlainDeleted = 0;
    }
    ClassFactory& F() { return *ObjModel::Factory(); }
};

}  // namespace

TEST_F(ClassFactoryTest, CreateClonesANewObjectEachTime) {
    Device* proto = new Device(L"CF.Device");
    ASSERT_TRUE(F().AddObject(proto));
    EXPECT_EQ(gInitializedOnce, 1);
    EXPECT_EQ(proto->RefCount(), 1);
    std::unique_ptr<IClone> a(F().Create(Intern(L"CF.Device")));
    std::unique_ptr<IClone> b(F().Create(L"CF.Device"));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a.get(), static_cast<IClone*>(proto));
    FactoryPrototype* record = F().Find(Intern(L"CF.Device"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSuperClass, Intern(L"ARefCounted"));
    EXPECT_EQ(a->FactoryName(), Intern(L"CF.Device"));
}

TEST_F(ClassFactoryTest, FailuresAreReportedAsTheTableSays) {
    vrxtest::RecordingErrorHandler errors;
    ObjModel::WarningLogEnabled(true);
    EXPECT_EQ(F().Create(static_cast<UString*>(nullptr)), nullptr);
    EXPECT_EQ(F().Create(Intern(L"CF.Missing")), nullptr);
    Nameless nameless;
    EXPECT_FALSE(F().AddObject(&nameless));
    EXPECT_FALSE(F().AddObject(Intern(L"CF.Null"), Intern(L"Object"), nullptr, nullptr));
    EXPECT_FALSE(F().AddObject(static_cast<IClone*>(nullptr)));
    EXPECT_EQ(F().Create(nullptr), nullptr);  // as the null UString*
    EXPECT_EQ(F().Find(nullptr), nullptr);
    ObjModel::WarningLogEnabled(false);
    ASSERT_EQ(errors.reports.size(), 5u);
    EXPECT_EQ(errors.reports[4].message, L"Class does not exist in class factory : ");
    EXPECT_EQ(errors.reports[0].message, L"Class does not exist in class factory : ");
    EXPECT_EQ(errors.reports[0].details, L"");
    EXPECT_EQ(errors.reports[1].details, L"CF.Missing");
    EXPECT_EQ(errors.reports[2].prefix, L"VRX WARNING: ");
    EXPECT_EQ(errors.reports[2].message,
              L"The object does not support IUniqueName, please call AddObject(UString*, IClone* )");
    EXPECT_EQ(errors.reports[3].message, L"must be clonable");
}

TEST_F(ClassFactoryTest, DuplicateNameKeepsTheFirstPrototype) {
    Device* first = new Device(L"CF.Dup");
    Device* second = new Device(L"CF.Dup");
    second->AddRef();
    ASSERT_TRUE(F().AddObject(first));
    EXPECT_FALSE(F().AddObject(second));
    EXPECT_STREQ(ClassFactory::LastDuplicateText(), L"Already loaded factory object named CF.Dup");
    EXPECT_EQ(second->RefCount(), 1);
    EXPECT_EQ(F().Find(Intern(L"CF.Dup"))->mPrototype, static_cast<IClone*>(first));
    Plain* plain = new Plain(L"CF.Dup2");
    EXPECT_TRUE(F().AddObject(Intern(L"CF.Dup2"), plain));
    Plain other(L"CF.Dup2");
    EXPECT_FALSE(F().AddObject(Intern(L"CF.Dup2"), &other));
    second->ReleaseRef();
}

TEST_F(ClassFactoryTest, RemoveReleasesOnlyTheFactorysReference) {
    Device* proto = new Device(L"CF.Shared");
    proto->AddRef();  // held elsewhere
    ASSERT_TRUE(F().AddObject(proto));
    EXPECT_EQ(proto->RefCount(), 2);
    EXPECT_TRUE(F().RemoveObject(Intern(L"CF.Shared")));
    EXPECT_EQ(proto->RefCount(), 1);
    EXPECT_FALSE(F().Contains(Intern(L"CF.Shared")));
    EXPECT_FALSE(F().RemoveObject(Intern(L"CF.Shared")));
    EXPECT_FALSE(F().RemoveObject(nullptr));
    proto->ReleaseRef();
    F().AddObject(Intern(L"CF.Plain"), new Plain(L"CF.Plain"));
    EXPECT_TRUE(F().RemoveObject(Intern(L"CF.Plain")));
    EXPECT_EQ(gPlainDeleted, 1);  // owned outright: deleted
}

TEST_F(ClassFactoryTest, ReplaceObject) {
    UString* name = Intern(L"CF.Replace");
    Plain* p = new Plain(L"CF.Replace");
    EXPECT_FALSE(F().ReplaceObject(name, p));  // unregistered: registers, answers false
    EXPECT_TRUE(F().Contains(name));
    EXPECT_EQ(F().Find(name)->mSuperClass, ClassFactory::ObjectStr());
    Plain* q = new Plain(L"CF.Replace");
    EXPECT_TRUE(F().ReplaceObject(name, q));
    EXPECT_EQ(gPlainDeleted, 1);
    EXPECT_EQ(F().Find(name)->mPrototype, static_cast<IClone*>(q));
    // Replacing a prototype by itself keeps it alive.
    EXPECT_TRUE(F().ReplaceObject(name, q));
    EXPECT_EQ(gPlainDeleted, 1);
    EXPECT_FALSE(F().ReplaceObject(nullptr, q));
    EXPECT_FALSE(F().ReplaceObject(name, nullptr));
}

TEST_F(ClassFactoryTest, IndexedAccessAndListings) {
    ClassFactory factory;
    EXPECT_EQ(factory[0], nullptr);
    UString* frag = ClassFactory::FragStr();
    UString* lighting = Intern(L"Lighting");
    factory.AddObject(Intern(L"F.A"), frag, lighting, new Plain(L"F.A"));
    factory.AddObject(Intern(L"F.B"), frag, nullptr, new Plain(L"F.B"));
    factory.AddObject(Intern(L"F.C"), Intern(L"Other"), lighting, new Plain(L"F.C"));
    EXPECT_EQ(factory.Count(), 3);
    EXPECT_EQ(factory[-1], nullptr);
    EXPECT_EQ(factory[3], nullptr);
    EXPECT_NE(factory[2], nullptr);
    ListOfPUStrings list;
    EXPECT_EQ(factory.FragmentList(nullptr, &list), 2);
    EXPECT_EQ(factory.FragmentList(lighting, &list), 1);
    EXPECT_EQ(list[0], Intern(L"F.A"));
    EXPECT_EQ(factory.ClassList(Intern(L"Other"), &list), 1);
    EXPECT_EQ(factory.ClassList(nullptr, &list), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ClassFactoryTest, FindByObjectComparesClassNames) {
    ClassFactory factory;
    factory.AddObject(new Device(L"F.Dev"));
    Device probe(L"elsewhere");
    FactoryPrototype* found = factory.Find(static_cast<const IBaseInterface*>(static_cast<ARefCounted*>(&probe)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mName, Intern(L"F.Dev"));
    EXPECT_EQ(factory.Find(static_cast<const IBaseInterface*>(nullptr)), nullptr);
}

namespace vrxns {
class Gadget : public VRX::Objects::IClone {
public:
    IClone* Clone() const override { return new Gadget; }
};
}  // namespace vrxns

TEST_F(ClassFactoryTest, FactoryNameOfAPlainTypeDropsTheNamespaces) {
    vrxns::Gadget gadget;
    EXPECT_EQ(gadget.FactoryName(), nullptr);
    ASSERT_TRUE(F().AddObject(Intern(L"Gadget"), new vrxns::Gadget));
    EXPECT_EQ(gadget.FactoryName(), Intern(L"Gadget"));
}
