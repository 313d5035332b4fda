// Vertex formats: predefined layouts, fields added one by one, the cached
// code, sorting, resolving named fields and value equality.

#include <gtest/gtest.h>

#include "DevicesTestSupport.h"
#include "vrx/devices/geometry/VertexFormat.h"

namespace devtest {
namespace {

struct FieldSpec {
    int usage, type, offset;
};

void ExpectFields(VertexFormat& f, std::initializer_list<FieldSpec> fields) {
    ASSERT_EQ(f.FieldCount(), static_cast<int>(fields.size()));
    int i = 0;
    for (const FieldSpec& s : fields) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.Field(i).mUsage, s.usage);
        EXPECT_EQ(f.Field(i).mType, s.type);
        EXPECT_EQ(f.Field(i).mOffset, s.offset);
        ++i;
    }
}

TEST(VertexFormats, PredefinedLayouts) {
    AutoPtr<VertexFormat> f(new VertexFormat(0x1 | 0x2 | 0x10000));
    ExpectFields(*f, {{0, 2, 0}, {1, 2, 3}, {2, 1, 6}});
    EXPECT_EQ(f->Stride(), 8);
    EXPECT_EQ(f->FormatBits(false), 0x10003);
    EXPECT_TRUE(f->UsesDefaultFieldTypes());
    EXPECT_EQ(f->Field(2).mUsageIndex, 0);

    AutoPtr<VertexFormat> colours(new VertexFormat(0x180));
    ExpectFields(*colours, {{7, 4, 0}, {7, 3, 1}});
    EXPECT_EQ(colours->Field(1).mUsageIndex, 0);

    // Every bit in table order, texture coordinates last; 0x4 and 0x200 add nothing.
    AutoPtr<VertexFormat> all(new VertexFormat(0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000 | 0x80 | 0x200 | 0x20000));
    ExpectFields(*all, {{0, 2, 0}, {3, 2, 3}, {4, 2, 6}, {5, 0, 9}, {6, 0, 10}, {12, 0, 11}, {7, 4, 12}, {2 + 256, 1, 13}});
    EXPECT_EQ(all->Field(7).mUsageIndex, 1);
    EXPECT_EQ(static_cast<unsigned>(all->FormatBits(false)), 0x1u | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000 | 0x80 | 0x200 | 0x20000);
    EXPECT_EQ(all->SortedFor(), 2);
    EXPECT_EQ(all->SizeInMemory(0), 15 * 4);
    EXPECT_EQ(all->SizeInMemory(2), 0);
    EXPECT_EQ(all->Offset(7), 12);
    EXPECT_EQ(all->SizeOf(3), 3);
    EXPECT_EQ(all->SizeOf(1), 0);
    EXPECT_TRUE(all->Contains(5));
    EXPECT_FALSE(all->Contains(1));
}

TEST(VertexFormats, FieldsAddedOneByOneKeepTheCustomMark) {
    AutoPtr<VertexFormat> code(new VertexFormat(0x10003));
    AutoPtr<VertexFormat> built(new VertexFormat());
    EXPECT_EQ(built->Stride(), -1);
    EXPECT_EQ(built->StreamCount(), -1000);
    for (int i = 0; i < code->FieldCount(); ++i) EXPECT_EQ(built->AddField(code->Field(i)), i);
    EXPECT_EQ(built->FormatBits(false), 0x10003);
    EXPECT_FALSE(built->UsesDefaultFieldTypes());
    EXPECT_EQ(built->Stride(), 8);

    // A four-float texture coordinate is not of its default type.
    AutoPtr<VertexFormat> odd(new VertexFormat());
    odd->AddField(VertexField(0, 2, 0, 0, nullptr));
    odd->AddField(VertexField(2, 3, 3, 0, nullptr));
    EXPECT_EQ(odd->FormatBits(false), 0x1);
    EXPECT_EQ(odd->FormatBits(true), 0x10001);
}

class CountingWrapper : public DeviceObjectWrapper {
public:
    explicit CountingWrapper(int* deleted) : mDeleted(deleted) {}
    ~CountingWrapper() override { ++*mDeleted; }
    void* Object() const override { return const_cast<CountingWrapper*>(this); }
    int* mDeleted;
};

TEST(VertexFormats, TheThirtyThirdFieldIsRefusedButDropsTheDeviceObject) {
    AutoPtr<VertexFormat> f(new VertexFormat());
    for (int i = 0; i < 32; ++i) ASSERT_EQ(f->AddField(VertexField(5, 0, i, 0, nullptr)), i);
    f->FormatBits(false);
    int deleted = 0;
    f->DeviceObject(new CountingWrapper(&deleted));
    EXPECT_NE(f->DeviceObject(), nullptr);
    EXPECT_EQ(f->AddField(VertexField(6, 0, 0, 0, nullptr)), -1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(f->DeviceObject(), nullptr);
    EXPECT_EQ(f->CachedFormatBits(), kVertexFormatCustom);
    EXPECT_EQ(f->FieldCount(), 32);
    // Device loss drops a realisation too.
    f->DeviceObject(new CountingWrapper(&deleted));
    EXPECT_TRUE(f->OnDeviceLost());
    EXPECT_EQ(deleted, 2);
}

TEST_F(DeviceFixture, FormatsOnADeviceStopAtItsTextureCoordinateLimit) {
    AutoPtr<VertexFormat> bound(new VertexFormat());
    bound->VirtualDevice(device);  // 8 texture coordinates
    bound->SetFormatBits(0x1 | 0x10000 | (0x10000 << 9));
    ExpectFields(*bound, {{0, 2, 0}, {2, 1, 3}});
    EXPECT_EQ(bound->CachedFormatBits(), kVertexFormatCustom);
    EXPECT_EQ(bound->AddField(VertexField(2 + 256 * 8, 1, 0, 0, nullptr)), -1);
    EXPECT_EQ(bound->AddField(VertexField(2 + 256 * 7, 1, 0, 0, nullptr)), 2);

    AutoPtr<VertexFormat> free(new VertexFormat(0x1 | 0x10000 | (0x10000 << 9)));
    EXPECT_EQ(free->FieldCount(), 3);
    EXPECT_EQ(free->Field(2).mUsage, 2 + 256 * 9);
}

TEST(VertexFormats, OverrideColorFormatRebuildsTheLayout) {
    AutoPtr<VertexFormat> f(new VertexFormat(0x1 | 0x80));
    EXPECT_FALSE(f->OverrideColorFormat(0x2));
    EXPECT_FALSE(f->OverrideColorFormat(0x80));
    EXPECT_TRUE(f->OverrideColorFormat(0x100));
    EXPECT_EQ(f->FormatBits(false), 0x101);
    ExpectFields(*f, {{0, 2, 0}, {7, 3, 3}});
}

TEST(VertexFormats, NamedFieldsResolve) {
    RecordingErrors errors;
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->AddField(VertexField(Intern(L"UVSet"), 1, Intern(L"a")));
    f->AddField(VertexField(Intern(L"WeirdA"), 1, Intern(L"b")));
    f->AddField(VertexField(Intern(L"WeirdB"), 1, Intern(L"c")));
    f->AddField(VertexField(Intern(L"POSITION"), 2, Intern(L"p")));
    f->AddField(VertexField(3, 2, 0, 0, nullptr));  // a tangent at level 0
    EXPECT_TRUE(f->HasNamedFields());
    EXPECT_EQ(f->IndexOf(Intern(L"WeirdA")), 1);
    EXPECT_TRUE(f->ResolveNamedFields(false, AVertexFormat::kSupportBasic));
    // Position first, then the texture coordinates by slot.
    EXPECT_EQ(f->Field(0).mUsage, 0);
    int slots = 0;
    for (int i = 1; i < f->FieldCount(); ++i) {
        EXPECT_EQ(f->Field(i).mUsage & 0xFF, 2) << i;
        EXPECT_EQ(f->Field(i).mUsage, 2 + 256 * f->Field(i).mUsageIndex) << i;
        slots |= 1 << f->Field(i).mUsageIndex;
    }
    EXPECT_EQ(slots, 0xF);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(f->Field(1).mOffset, 3);  // single stream: consecutive offsets

    AutoPtr<VertexFormat> many(new VertexFormat());
    for (int i = 0; i < 17; ++i) many->AddField(VertexField(Intern(L"extra"), 1, nullptr));
    many->ResolveNamedFields(true, AVertexFormat::kSupportAll);
    EXPECT_EQ(errors.Count(L"Too many texture interpolants used."), 1);
}

TEST(VertexFormats, StandardUsagesByLevel) {
    struct Case {
        const wchar_t* name;
        int level, usage;
    } const cases[] = {
        {L"Position", 0, 0}, {L"NORMAL", 0, 1},   {L"color", 0, 7},         {L"uvSet", 0, 2},
        {L"tangent", 0, 15}, {L"tangent", 1, 3},  {L"bitangent", 1, 4},     {L"pointsize", 1, 15},
        {L"pointsize", 2, 9}, {L"blendIndices", 2, 10}, {L"blendweights", 2, 11}, {L"other", 2, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexFormat::GetStandardUsageByName(Intern(c.name), static_cast<AVertexFormat::EVtxFieldSupport>(c.level)),
                  c.usage)
            << c.name << " " << c.level;
    AutoPtr<VertexFormat> f(new VertexFormat());
    EXPECT_EQ(f->GetUsageName(2 + 256 * 15), Intern(L"TEXCOORD15"));
    EXPECT_EQ(f->GetUsageName(9), Intern(L"POINT_SIZE"));
    EXPECT_EQ(f->GetUsageName(9 + 256), Intern(L"unknown"));
    EXPECT_EQ(f->GetUsageName(5), Intern(L"unknown"));
}

TEST(VertexFormats, SortingAtLevelTwo) {
    // Added in reverse of the level-2 order; stream 1 holds one field.
    const int usages[] = {15, 12, 6, 5, 2, 4, 3, 11, 10, 9, 7, 1, 0};
    AutoPtr<VertexFormat> f(new VertexFormat());
    VertexField instanced(0, 2, 0, 1, nullptr);
    instanced.mUsageIndex = 1;
    f->AddField(instanced);
    for (int u : usages) f->AddField(VertexField(u, u == 15 ? 0 : 2, 0, 0, nullptr));
    EXPECT_EQ(f->SortFields(AVertexFormat::kSupportAll), AVertexFormat::kSupportAll);
    const int expected[] = {0, 1, 7, 9, 10, 11, 3, 4, 2, 5, 6, 12, 15, 0};
    for (int i = 0; i < f->FieldCount(); ++i) EXPECT_EQ(f->Field(i).mUsage, expected[i]) << i;
    EXPECT_EQ(f->Field(13).mStream, 1);
    EXPECT_EQ(f->StreamCount(), 2);
    EXPECT_TRUE(f->CheckFieldOrder(AVertexFormat::kSupportAll));
    f->ToMultiStream();
    EXPECT_EQ(f->StreamCount(), 14);
    f->ToSingleStream();
    EXPECT_EQ(f->StreamCount(), 1);
}

TEST(VertexFormats, ValueEqualityIgnoresOrderButNotOffsets) {
    AutoPtr<VertexFormat> a(new VertexFormat());
    AutoPtr<VertexFormat> b(new VertexFormat());
    a->AddField(VertexField(0, 2, 0, 0, nullptr));
    a->AddField(VertexField(1, 2, 3, 0, nullptr));
    b->AddField(VertexField(1, 2, 3, 0, nullptr));
    b->AddField(VertexField(0, 2, 0, 0, nullptr));
    EXPECT_TRUE(a->ValueEquals(b.Get()));
    EXPECT_EQ(b->Field(0).mUsage, 0);  // both come back sorted
    EXPECT_EQ(b->SortedFor(), 2);

    AutoPtr<VertexFormat> c(new VertexFormat());
    c->AddField(VertexField(0, 2, 3, 0, nullptr));
    c->AddField(VertexField(1, 2, 0, 0, nullptr));
    EXPECT_FALSE(a->ValueEquals(c.Get()));
    EXPECT_FALSE(a->ValueEquals(nullptr));
    EXPECT_TRUE(a->ValueEquals(a.Get()));
}

TEST(VertexFormats, ClonesCopyFieldsButNotNameOrDevice) {
    const int fieldsBefore = VertexField::mNetObjectCount;
    const int formatsBefore = AVertexFormat::mNetObjectCount;
    {
        AutoPtr<VertexFormat> f(new VertexFormat(0x10081));
        f->Name(Intern(L"mine"));
        AutoPtr<VertexFormat> copy(static_cast<VertexFormat*>(f->Clone()));
        EXPECT_EQ(copy->Name(), nullptr);
        EXPECT_EQ(copy->FieldCount(), 3);
        EXPECT_EQ(copy->FormatBits(false), 0x10081);
        EXPECT_EQ(copy->SortedFor(), -1);
        EXPECT_EQ(copy->GetInterface(Intern(L"AVertexFormat")), copy->GetInterface(Intern(L"VertexFormat")));
        EXPECT_EQ(AVertexFormat::mNetObjectCount, formatsBefore + 2);
    }
    EXPECT_EQ(VertexField::mNetObjectCount, fieldsBefore);
    EXPECT_EQ(AVertexFormat::mNetObjectCount, formatsBefore);
}

}  // namespace
}  // namespace devtest
