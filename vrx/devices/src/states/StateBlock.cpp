#include "vrx/devices/states/StateBlock.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace VRX::Devices {

namespace {

const wchar_t* const StateTypeString[AStateBlock::kEntries] = {
    L"CullMode",          L"FrontCounterClockWise", L"FillMode",
    L"ColorInterpolatable/ShadeMode", L"DepthBias", L"DepthBiasClamp(DX10)",
    L"SlopeScaleDepthBias", L"DepthClipEnable",      L"AntiAliasedLineEnable",
    L"MultiSampleAntiAlias", L"ScissorTestEnable",   L"PointSize",
    L"BlendOpAlpha",      L"DestBlendAlpha",        L"SrcBlendAlpha",
    L"BlendEnable",       L"BlendOp",               L"DestBlend",
    L"SrcBlend",          L"ColorWriteEnable",      L"BlendFactor(RGBA)",
    L"DepthEnable",       L"DepthFunction",         L"DepthWriteEnable",
    L"CCWStencilDepthFailOp", L"CCWStencilFailOp",  L"CCWStencilFunction",
    L"CCWStencilPassOP",  L"StencilEnable",         L"StencilDepthFailOp",
    L"StencilFailOp",     L"StencilFunction",       L"StencilPassOp",
    L"StencilReadMask",   L"StencilWriteMask",      L"StencilReference",
};

const wchar_t* const CullModeString[] = {L"", L"CullNone", L"CullFront", L"CullBack"};
const wchar_t* const FillModeString[] = {L"", L"FillPoint", L"FillWireFrame", L"FillSolid"};
const wchar_t* const BlendOpString[] = {L"", L"Add", L"Substract", L"ReverseSubstract", L"Min", L"Max"};
const wchar_t* const BlendString[] = {L"",
                                       L"Zero",
                                       L"One",
                                       L"SourceColor",
                                       L"InvSourceColor",
                                       L"SourceAlpha",
                                       L"InvSourceAlpha",
                                       L"DestinationAlpha",
                                       L"InvDestinationAlpha",
                                       L"DestinationColor",
                                       L"InvDestinationColor",
                                       L"SourceAlphaSat",
                                       L"BothSourceAlpha",
                                       L"BothInvSourceAlpha",
                                       L"BlendFactor"};
const wchar_t* const CompareString[] = {L"",        L"Never",    L"Less",         L"Equal",  L"LessEqual",
                                         L"Greater", L"NotEqual", L"GreaterEqual", L"Always"};
const wchar_t* const StencilOpString[] = {L"",
                                           L"Keep",
                                           L"ZeroStencil",
                                           L"Replace",
                                           L"IncrementSaturation",
                                           L"DecrementSaturation",
                                           L"Invert",
                                           L"Increment",
                                           L"Decrement"};
const wchar_t* const BooleanString[] = {L"false", L"true"};

enum class Kind { Cull, Fill, BlendOp, Blend, Compare, StencilOp, Boolean, Float, Hex, Mask };

constexpr Kind kKinds[AStateBlock::kEntries] = {
    Kind::Cull,      Kind::Boolean,   Kind::Fill,      Kind::Boolean,   Kind::Float,     Kind::Float,
    Kind::Float,     Kind::Boolean,   Kind::Boolean,   Kind::Boolean,   Kind::Boolean,   Kind::Float,
    Kind::BlendOp,   Kind::Blend,     Kind::Blend,     Kind::Boolean,   Kind::BlendOp,   Kind::Blend,
    Kind::Blend,     Kind::Mask,      Kind::Hex,       Kind::Boolean,   Kind::Compare,   Kind::Boolean,
    Kind::StencilOp, Kind::StencilOp, Kind::Compare,   Kind::StencilOp, Kind::Boolean,   Kind::StencilOp,
    Kind::StencilOp, Kind::Compare,   Kind::StencilOp, Kind::Hex,       Kind::Hex,       Kind::Hex,
};

template <size_t N>
std::wstring Named(const wchar_t* const (&table)[N], int value) {
    if (value >= 0 && static_cast<size_t>(value) < N) return table[value];
    return std::to_wstring(value);
}

std::wstring Formatted(const wchar_t* format, double value) {
    wchar_t buffer[49];
    std::swprintf(buffer, 49, format, value);
    return buffer;
}

std::wstring Hex(int value) {
    wchar_t buffer[49];
    std::swprintf(buffer, 49, L"0x%.8x", static_cast<unsigned int>(value));
    return buffer;
}

std::wstring ValueText(int index, int value) {
    switch (kKinds[index]) {
        case Kind::Cull: return Named(CullModeString, value);
        case Kind::Fill: return Named(FillModeString, value);
        case Kind::BlendOp: return Named(BlendOpString, value);
        case Kind::Blend: return Named(BlendString, value);
        case Kind::Compare: return Named(CompareString, value);
        case Kind::StencilOp: return Named(StencilOpString, value);
        case Kind::Boolean: return Named(BooleanString, value);
        case Kind::Hex: return Hex(value);
        case Kind::Float: {
            if (index == eStateDepthBiasClamp && value == -1) return L"undefined";
            if (index != eStateDepthBiasClamp && value < 0) return L"Undefined";
            float f;
            std::memcpy(&f, &value, sizeof f);
            return Formatted(L"%8.2f", f);
        }
        case Kind::Mask: {
            if (value == 0) return L"None";
            std::wstring names;
            if (value & 1) names += L"Red";
            if (value & 2) names += L"Green";
            if (value & 4) names += L"Blue";
            if (value & 8) names += L"Alpha";
            return names;
        }
    }
    return std::to_wstring(value);
}

}  // namespace

AStateBlock::AStateBlock() : mEntries(new int[kEntries]()) {}

AStateBlock::AStateBlock(const AStateBlock& other) : AStateBlock() { *this = other; }

AStateBlock::~AStateBlock() {
    Close();
    delete[] mEntries;
}

AStateBlock& AStateBlock::operator=(const AStateBlock& other) {
    if (this != &other) std::memcpy(mEntries, other.mEntries, sizeof(int) * kEntries);
    return *this;
}

void AStateBlock::Write(ESTATETYPE type, int value) {
    if (type < 0 || type >= kEntries) return;
    mEntries[type] = value;
}

int AStateBlock::Entry(int type) const {
    return type >= 0 && type < kEntries ? mEntries[type] : 0;
}

bool AStateBlock::Open(const char* path) {
    Close();
    if (!path || !*path) return true;
    mOutput = std::fopen(path, "w");
    return mOutput != nullptr;
}

void AStateBlock::Close() {
    if (mOutput) std::fclose(mOutput);
    mOutput = nullptr;
}

void AStateBlock::Dump(const wchar_t* text) {
    if (!text) return;
    if (mOutput) {
        std::fwrite(text, sizeof(wchar_t), std::wcslen(text), mOutput);
    } else {
        std::printf("%ls", text);
    }
}

void AStateBlock::DumpFloat(float value) { Dump(Formatted(L"%8.2f", value).c_str()); }

void AStateBlock::DumpHEX(int value) { Dump(Hex(value).c_str()); }

void AStateBlock::DumpEntry(ESTATETYPE type, int value) {
    if (type < 0 || type >= kEntries) return;
    Dump(StateTypeString[type]);
    Dump(L"\t");
    Dump(ValueText(type, value).c_str());
}

int AStateBlock::Output(const char* path) {
    if (!Open(path)) return -1;
    for (int i = 0; i < kEntries; ++i) {
        DumpEntry(static_cast<ESTATETYPE>(i), mEntries[i]);
        Dump(L"\n");
    }
    Close();
    return 0;
}

bool AStateBlock::Diff(AStateBlock& other, bool stop, char* path) {
    if (!Open(path)) return false;
    bool same = true;
    for (int i = 0; i < kEntries; ++i) {
        if (mEntries[i] == other.mEntries[i]) continue;
        same = false;
        if (stop) break;
        DumpEntry(static_cast<ESTATETYPE>(i), mEntries[i]);
        Dump(L"\n");
        DumpEntry(static_cast<ESTATETYPE>(i), other.mEntries[i]);
        Dump(L"\n");
    }
    Close();
    return same;
}

}  // namespace VRX::Devices
