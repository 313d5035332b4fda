#include "vrx/devices/geometry/VertexFormat.h"

#include <cwctype>
#include <string>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::ObjModel;
using VRX::Objects::UString;

UString* gsVtxPosition = Intern(L"position");
UString* gsVtxNormal = Intern(L"normal");
UString* gsVtxColor = Intern(L"color");
UString* gsVtxUVSet = Intern(L"uvset");
UString* gsVtxTangent = Intern(L"tangent");
UString* gsVtxBitangent = Intern(L"bitangent");
UString* gsVtxPointSize = Intern(L"pointsize");
UString* gsVtxBlendIndices = Intern(L"blendindices");
UString* gsVtxBlendWeights = Intern(L"blendweights");

int VertexField::mNetObjectCount = 0;
int AVertexFormat::mNetObjectCount = 0;
int VertexFormat::mNetObjectCount = 0;

namespace {

constexpr unsigned int kTexCoordBit = 0x10000;

// The (bit, type) pairs of the predefined layouts, in the order SetFormatBits
// appends their fields; the sixteen texture-coordinate slots follow them.
struct LayoutBit {
    unsigned int bit;
    EVertexFieldUsage usage;
    EVertexFieldType type;
};
constexpr LayoutBit kLayoutBits[] = {
    {0x1, 0, 2},  {0x2, 1, 2},    {0x8, 3, 2},  {0x10, 4, 2},  {0x20, 5, 0},
    {0x40, 6, 0}, {0x1000, 12, 0}, {0x80, 7, 4}, {0x100, 7, 3},
};
constexpr EVertexFieldType kTexCoordType = 1;

int UsageByte(EVertexFieldUsage usage) {
    return usage & 0xFF;
}
int UsageSlot(EVertexFieldUsage usage) {
    return (usage >> 8) & 0xF;
}

void CountField(int delta) {
    __atomic_add_fetch(&VertexField::mNetObjectCount, delta, __ATOMIC_RELAXED);
}

}  // namespace

int VertexFieldTypeSize(EVertexFieldType type) {
    switch (type) {
    case 0: return 4;
    case 1: return 8;
    case 2: return 12;
    case 3: return 16;
    case 4: case 5: case 6: return 4;
    case 7: return 8;
    case 15: return 4;
    case 16: return 8;
    case 20: return 4;
    case 21: return 8;
    case 22: return 12;
    case 23: return 16;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// VertexField

VertexField::VertexField()
    : mType(17), mUsage(0), mOffset(-1), mStream(0), mUsageIndex(0), mInstanceStepRate(0), mName(nullptr),
      mUsageName(nullptr) {
    CountField(1);
}

VertexField::VertexField(EVertexFieldUsage usage, EVertexFieldType type, int offset, int stepRate, UString* name)
    : mType(type), mUsage(usage), mOffset(static_cast<short>(offset)), mStream(stepRate > 0 ? 1 : 0),
      mUsageIndex(static_cast<short>(UsageSlot(usage))), mInstanceStepRate(static_cast<short>(stepRate)),
      mName(name), mUsageName(nullptr) {
    CountField(1);
}

VertexField::VertexField(UString* usageName, EVertexFieldType type, UString* name)
    : mType(type), mUsage(15), mOffset(-1), mStream(0), mUsageIndex(0), mInstanceStepRate(0), mName(name),
      mUsageName(usageName) {
    CountField(1);
}

VertexField::VertexField(const VertexField& other)
    : IClone(), mType(other.mType), mUsage(other.mUsage), mOffset(other.mOffset), mStream(other.mStream),
      mUsageIndex(other.mUsageIndex), mInstanceStepRate(other.mInstanceStepRate), mName(other.mName),
      mUsageName(other.mUsageName) {
    CountField(1);
}

VertexField::~VertexField() {
    CountField(-1);
}

bool VertexField::ValueEquals(const VertexField* o) const {
    return o && mType == o->mType && mUsage == o->mUsage && mOffset == o->mOffset && mStream == o->mStream &&
           mUsageIndex == o->mUsageIndex && mInstanceStepRate == o->mInstanceStepRate && mName == o->mName &&
           mUsageName == o->mUsageName;
}

unsigned int VertexField::CodeBit() const {
    const int low = UsageByte(mUsage);
    unsigned int bit = (low == 2 || low == 9) ? kTexCoordBit << UsageSlot(mUsage) : 1u << (mUsage & 0x1F);
    if (bit == 0x80 && mType == 3) bit = 0x100;
    return bit;
}

// ---------------------------------------------------------------------------
// AVertexFormat

AVertexFormat::AVertexFormat(AVirtualDevice* device) : IDeviceResource(device) {
    __atomic_add_fetch(&mNetObjectCount, 1, __ATOMIC_RELAXED);
}

AVertexFormat::AVertexFormat(const AVertexFormat& other)
    : IDeviceResource(nullptr), IVertexFormat(), IClone(), mFieldCount(other.mFieldCount), mStride(other.mStride) {
    __atomic_add_fetch(&mNetObjectCount, 1, __ATOMIC_RELAXED);
    for (int i = 0; i < mFieldCount; ++i) mFields[i] = other.mFields[i];
    mClient = other.mClient;
}

AVertexFormat::~AVertexFormat() {
    __atomic_sub_fetch(&mNetObjectCount, 1, __ATOMIC_RELAXED);
}

UString* AVertexFormat::InterfaceID() {
    static UString* id = Intern(L"AVertexFormat");
    return id;
}

IBaseInterface* AVertexFormat::GetInterface(UString* id) {
    if (id == InterfaceID() || id == VertexFormat::InterfaceID()) return static_cast<IDeviceResource*>(this);
    return IDeviceResource::GetInterface(id);
}

AResourceCache* AVertexFormat::Owner() const {
    if (!mDevice || Sys::Resetting()) return nullptr;
    DevCacheManager* manager = mDevice->RealDevice()->CacheManager();
    if (!manager || !manager->Formats()) return nullptr;
    return manager->Formats();
}

bool AVertexFormat::OverrideColorFormat(EVertexFormat code) {
    if (code != 0x80 && code != 0x100) return false;
    const unsigned int c = static_cast<unsigned int>(FormatBits(false));
    if ((code == 0x100 && (c & 0x80)) || (code == 0x80 && (c & 0x100))) {
        SetFormatBits((c & ~0x180u) | code);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// VertexFormat

VertexFormat::VertexFormat() {
    __atomic_add_fetch(&mNetObjectCount, 1, __ATOMIC_RELAXED);
    mStride = -1;
}

VertexFormat::VertexFormat(EVertexFormat code) : VertexFormat() {
    SetFormatBits(code);
}

VertexFormat::VertexFormat(const VertexFormat& other)
    : AVertexFormat(other), mFormatBits(other.mFormatBits), mNonDefaultTypeBits(other.mNonDefaultTypeBits) {
    __atomic_add_fetch(&mNetObjectCount, 1, __ATOMIC_RELAXED);
}

VertexFormat::~VertexFormat() {
    DeviceObject(nullptr);
    __atomic_sub_fetch(&mNetObjectCount, 1, __ATOMIC_RELAXED);
}

UString* VertexFormat::InterfaceID() {
    static UString* id = Intern(L"VertexFormat");
    return id;
}

IBaseInterface* VertexFormat::GetInterface(UString* id) {
    return AVertexFormat::GetInterface(id);
}

void* VertexFormat::DeviceObject() const {
    return mpDeviceObject ? mpDeviceObject->Object() : nullptr;
}

void VertexFormat::DeviceObject(DeviceObjectWrapper* wrapper) {
    DeviceObjectWrapper* old = mpDeviceObject;
    mpDeviceObject = wrapper;
    if (old && old != wrapper) old->Delete();
}

bool VertexFormat::DisposeResource() {
    DeviceObject(nullptr);
    return true;
}

int VertexFormat::MaxTextureCoordinates() const {
    if (!mDevice) return 16;
    return mDevice->Caps().MaxVertexTextureCoordinates();
}

int VertexFormat::FormatBits(bool withNonDefault) {
    if (mFormatBits == 0 || mFormatBits == kVertexFormatCustom) {
        mNonDefaultTypeBits = 0;
        for (int i = 0; i < mFieldCount; ++i) {
            const unsigned int bit = mFields[i].CodeBit();
            if (IsDefaultFieldType(mFields[i])) {
                mFormatBits |= bit;
            } else {
                mFormatBits |= kVertexFormatCustom;
                mNonDefaultTypeBits |= bit;
            }
        }
    }
    unsigned int code = mFormatBits & ~kVertexFormatCustom;
    if (withNonDefault) code |= mNonDefaultTypeBits;
    return static_cast<int>(code);
}

bool VertexFormat::IsDefaultFieldType(const VertexField& field) {
    const unsigned int bit = field.CodeBit();
    if (bit >= kTexCoordBit) return field.mType == kTexCoordType;
    for (const LayoutBit& entry : kLayoutBits)
        if (entry.bit == bit) return entry.type == field.mType;
    return false;
}

void VertexFormat::ClearFields() {
    DeviceObject(nullptr);
    mFormatBits = 0;
    mFieldCount = 0;
    mStride = -1;
}

int VertexFormat::AddField(const VertexField& field) {
    if (mDevice && UsageByte(field.mUsage) == 2 && UsageSlot(field.mUsage) >= MaxTextureCoordinates()) return -1;
    DeviceObject(nullptr);
    mFormatBits = kVertexFormatCustom;
    if (mFieldCount >= kMaxFields) return -1;
    mFields[mFieldCount] = field;
    ++mFieldCount;
    mStride = SizeInMemory(0) / 4;
    mSortedFor = -1;
    return mFieldCount - 1;
}

void VertexFormat::SetFormatBits(EVertexFormat code) {
    ClearFields();
    int offset = 0;
    for (const LayoutBit& entry : kLayoutBits) {
        if (!(code & entry.bit)) continue;
        VertexField field(entry.usage, entry.type, offset, 0, nullptr);
        AddField(field);
        offset += VertexFieldTypeSize(entry.type) / 4;
    }
    const int limit = mDevice ? MaxTextureCoordinates() : 16;
    for (int i = 0; i < 16; ++i) {
        if (!(code & (kTexCoordBit << i))) continue;
        if (i >= limit) return;  // the fields so far stay, the cache keeps the custom mark
        VertexField field(2 + 256 * i, kTexCoordType, offset, 0, nullptr);
        AddField(field);
        offset += VertexFieldTypeSize(kTexCoordType) / 4;
    }
    mFormatBits = code;
    mSortedFor = kSupportAll;
}

int VertexFormat::StreamCount() const {
    int high = -1, low = 1000;
    for (int i = 0; i < mFieldCount; ++i) {
        if (mFields[i].mStream > high) high = mFields[i].mStream;
        if (mFields[i].mStream < low) low = mFields[i].mStream;
    }
    return high - low + 1;
}

void VertexFormat::SetStdOffsets() {
    int offset = 0;
    for (int i = 0; i < mFieldCount; ++i) {
        mFields[i].mOffset = static_cast<short>(offset);
        offset += mFields[i].SizeInMemory() / 4;
    }
}

void VertexFormat::ToSingleStream() {
    for (int i = 0; i < mFieldCount; ++i) mFields[i].mStream = 0;
    SetStdOffsets();
}

void VertexFormat::ToMultiStream() {
    for (int i = 0; i < mFieldCount; ++i) {
        mFields[i].mStream = static_cast<short>(i);
        mFields[i].mOffset = 0;
    }
}

bool VertexFormat::Contains(EVertexFieldUsage usage) {
    VertexField probe(usage, 0, 0, 0, nullptr);
    if (mFormatBits & probe.CodeBit()) return true;
    return IndexOf(usage) >= 0;
}

int VertexFormat::IndexOf(EVertexFieldUsage usage) const {
    for (int i = 0; i < mFieldCount; ++i)
        if (mFields[i].mUsage == usage) return i;
    return -1;
}

int VertexFormat::IndexOf(EVertexFieldUsage usage, int usageIndex) const {
    for (int i = 0; i < mFieldCount; ++i)
        if (mFields[i].mUsage == usage && mFields[i].mUsageIndex == usageIndex) return i;
    return -1;
}

int VertexFormat::IndexOf(UString* usageName) const {
    for (int i = 0; i < mFieldCount; ++i)
        if (mFields[i].mUsageName && mFields[i].mUsageName == usageName) return i;
    const EVertexFieldUsage usage = GetStandardUsageByName(usageName, kSupportAll);
    return usage == 15 ? -1 : IndexOf(usage);
}

int VertexFormat::IndexOfName(UString* name) const {
    for (int i = 0; i < mFieldCount; ++i)
        if (mFields[i].mName == name) return i;
    return -1;
}

int VertexFormat::Offset(EVertexFieldUsage usage) const {
    const int i = IndexOf(usage);
    return i < 0 ? -1 : mFields[i].mOffset;
}

int VertexFormat::SizeOf(EVertexFieldUsage usage) const {
    const int i = IndexOf(usage);
    return i < 0 ? 0 : mFields[i].SizeInMemory() / 4;
}

int VertexFormat::SizeInMemory(EMemoryScope scope) const {
    if (scope != 0 && scope != 1) return 0;
    int bytes = 0;
    for (int i = 0; i < mFieldCount; ++i) bytes += mFields[i].SizeInMemory();
    return bytes;
}

bool VertexFormat::HasNamedFields() const {
    for (int i = 0; i < mFieldCount; ++i)
        if (mFields[i].mUsageName) return true;
    return false;
}

UString* VertexFormat::GetUsageName(EVertexFieldUsage usage) const {
    if (usage >= 2 && usage <= 2 + 256 * 15 && (usage - 2) % 256 == 0) {
        const std::wstring name = L"TEXCOORD" + std::to_wstring((usage - 2) / 256);
        return Intern(name.c_str());
    }
    switch (usage) {
    case 0: return Intern(L"POSITION");
    case 1: return Intern(L"NORMAL");
    case 3: return Intern(L"TANGENT");
    case 4: return Intern(L"BINORMAL");
    case 7: return Intern(L"COLOR");
    case 9: return Intern(L"POINT_SIZE");
    case 10: return Intern(L"BLEND_INDICES");
    case 11: return Intern(L"BLEND_WEIGHTS");
    default: return Intern(L"unknown");
    }
}

EVertexFieldUsage VertexFormat::GetStandardUsageByName(UString* name, EVtxFieldSupport support) {
    if (!name || !name->Text()) return 15;
    std::wstring lower(name->Text(), static_cast<size_t>(name->Length()));
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    UString* key = Intern(lower.c_str());
    if (key == gsVtxPosition) return 0;
    if (key == gsVtxNormal) return 1;
    if (key == gsVtxColor) return 7;
    if (key == gsVtxUVSet) return 2;
    if (support >= kSupportTangents) {
        if (key == gsVtxTangent) return 3;
        if (key == gsVtxBitangent) return 4;
    }
    if (support >= kSupportAll) {
        if (key == gsVtxPointSize) return 9;
        if (key == gsVtxBlendIndices) return 10;
        if (key == gsVtxBlendWeights) return 11;
    }
    return 15;
}

short VertexFormat::NextUsageIndex(int count, EVertexFieldUsage usage) const {
    int next = 0;
    if (count > mFieldCount) count = mFieldCount;
    for (int i = 0; i < count; ++i)
        if (UsageByte(mFields[i].mUsage) == usage && mFields[i].mUsageIndex + 1 > next)
            next = mFields[i].mUsageIndex + 1;
    return static_cast<short>(next);
}

int VertexFormat::SupportedUsageOrder(EVertexFieldUsage usage, EVtxFieldSupport support) {
    switch (usage) {
    case 0: return 0;
    case 1: return 1;
    case 7: return 2;
    case 9: return support >= kSupportAll ? 3 : -1;
    case 10: return support >= kSupportAll ? 4 : -1;
    case 11: return support >= kSupportAll ? 5 : -1;
    case 3: return support >= kSupportTangents ? 6 : -1;
    case 4: return support >= kSupportTangents ? 7 : -1;
    case 5: return 9;
    case 6: return 10;
    case 12: return 11;
    case 15: return 12;
    default: break;
    }
    if (usage >= 2 && usage <= 2 + 256 * 15 && (usage - 2) % 256 == 0) return 8;
    return -1;
}

bool VertexFormat::SortsBefore(const VertexField& a, const VertexField& b, EVtxFieldSupport support) const {
    if (a.mStream != b.mStream) return a.mStream < b.mStream;
    const int ka = SupportedUsageOrder(a.mUsage, support) * 16 + a.mUsageIndex;
    const int kb = SupportedUsageOrder(b.mUsage, support) * 16 + b.mUsageIndex;
    if (ka != kb) return ka < kb;
    if (a.mUsageName && b.mUsageName && a.mUsageName != b.mUsageName)
        return std::wcscmp(a.mUsageName->Text(), b.mUsageName->Text()) < 0;
    if (a.mUsageName == b.mUsageName && a.mName && b.mName)
        return std::wcscmp(a.mName->Text(), b.mName->Text()) < 0;
    return false;
}

AVertexFormat::EVtxFieldSupport VertexFormat::SortFields(EVtxFieldSupport support) {
    if (mSortedFor == support) return support;
    int order[kMaxFields];
    const int n = mFieldCount;
    for (int i = 0; i < n; ++i) order[i] = i;
    int gap = 1;
    while (gap * 3 < n) gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3) {
        for (int i = gap; i < n; ++i) {
            const int moving = order[i];
            int j = i;
            while (j >= gap && SortsBefore(mFields[moving], mFields[order[j - gap]], support)) {
                order[j] = order[j - gap];
                j -= gap;
            }
            order[j] = moving;
        }
    }
    // Field i of the result is the old field order[i]; permute cycle by cycle.
    bool done[kMaxFields] = {};
    for (int start = 0; start < n; ++start) {
        if (done[start] || order[start] == start) {
            done[start] = true;
            continue;
        }
        VertexField saved = mFields[start];
        int at = start;
        while (order[at] != start) {
            mFields[at] = mFields[order[at]];
            done[at] = true;
            at = order[at];
        }
        mFields[at] = saved;
        done[at] = true;
    }
    mSortedFor = static_cast<signed char>(support);
    return support;
}

void VertexFormat::SortFields(bool multiStream, EVtxFieldSupport support) {
    if (mSortedFor == support) return;
    SortFields(support);
    if (multiStream)
        ToMultiStream();
    else
        ToSingleStream();
}

bool VertexFormat::ResolveNamedFields(bool multiStream, EVtxFieldSupport support) {
    SortFields(multiStream, support);
    for (int i = 0; i < mFieldCount; ++i) {
        VertexField& f = mFields[i];
        if (f.mUsageName) {
            f.mUsage = GetStandardUsageByName(f.mUsageName, support);
            if (f.mUsage == 15) {
                f.mUsage = 2;
                f.mUsageIndex = NextUsageIndex(i, 2);
            } else {
                f.mUsageIndex = NextUsageIndex(i, f.mUsage);
            }
            continue;
        }
        const int u = f.mUsage;
        bool stays = u == 0 || u == 1 || u == 2 || u == 5 || u == 6 || u == 7 || u == 12 || u == 15 ||
                     (u >= 2 && u <= 2 + 256 * 15 && (u - 2) % 256 == 0);
        if ((u == 3 || u == 4) && support >= kSupportTangents) stays = true;
        if ((u == 9 || u == 10 || u == 11) && support >= kSupportAll) stays = true;
        if (!stays) {
            f.mUsage = 2;
            f.mUsageIndex = NextUsageIndex(i, 2);
        }
    }
    for (int i = 0; i < mFieldCount; ++i) {
        VertexField& f = mFields[i];
        if (UsageByte(f.mUsage) != 2) continue;
        if (f.mUsageIndex < 0 || f.mUsageIndex > 15) {
            ObjModel::Error(L"Too many texture interpolants used.");
            continue;
        }
        f.mUsage = 2 + 256 * f.mUsageIndex;
    }
    mSortedFor = -1;
    SortFields(multiStream, support);
    return true;
}

bool VertexFormat::CheckFieldOrder(EVtxFieldSupport support) const {
    for (int i = 1; i < mFieldCount; ++i) {
        const VertexField& a = mFields[i - 1];
        const VertexField& b = mFields[i];
        if (b.mStream < a.mStream) {
            ObjModel::Error(L"bad stream index sort");
            return false;
        }
        if (b.mStream == a.mStream && SupportedUsageOrder(b.mUsage, support) < SupportedUsageOrder(a.mUsage, support)) {
            ObjModel::Error(L"bad field usage sort");
            return false;
        }
    }
    for (int i = 0; i < mFieldCount; ++i)
        for (int j = i + 1; j < mFieldCount; ++j)
            if (mFields[i].mUsage != 15 && mFields[j].mUsage == mFields[i].mUsage &&
                mFields[j].mUsageIndex == mFields[i].mUsageIndex && mFields[i].mUsageIndex != -1) {
                ObjModel::Error(L"field usage index conflict");
                return false;
            }
    return true;
}

bool VertexFormat::ValueEquals(AVertexFormat* other) {
    if (!other) return false;
    if (other == this) return true;
    if (mFieldCount != other->FieldCount() || StreamCount() != other->StreamCount() ||
        FormatBits(false) != other->FormatBits(false))
        return false;
    SortFields(kSupportAll);
    other->SortFields(kSupportAll);
    for (int i = 0; i < mFieldCount; ++i)
        if (!mFields[i].ValueEquals(&other->Field(i))) return false;
    return true;
}

}  // namespace VRX::Devices
