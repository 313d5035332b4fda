// The capabilities record: written as plain text, read with TinyXML.

#include <tinyxml.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/OS.h"
#include "vrx/objects/StringBuilder.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

// Numbers are written and read in the C locale whatever the process uses.
class CLocale {
public:
    // Only the numeric category changes: texts keep the process's encoding.
    CLocale() {
        locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
        mLocale = current ? newlocale(LC_NUMERIC_MASK, "C", current) : static_cast<locale_t>(0);
        if (!mLocale && current) freelocale(current);
        if (mLocale) mPrevious = uselocale(mLocale);
    }
    ~CLocale() {
        if (mLocale) {
            uselocale(mPrevious);
            freelocale(mLocale);
        }
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    locale_t mLocale;
    locale_t mPrevious = static_cast<locale_t>(0);
};

KString Printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::wstring wide(buffer, buffer + std::strlen(buffer));
    return KString(wide.c_str());
}

KString Decimal(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    std::wstring wide(buffer, buffer + std::strlen(buffer));
    return KString(wide.c_str());
}

KString Hexadecimal(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned int>(value));
    std::wstring wide(buffer, buffer + std::strlen(buffer));
    return KString(wide.c_str());
}

KString YesNo(bool yes) { return KString(yes ? L"TRUE" : L"FALSE"); }

const wchar_t* FeatureLevelText(EFeatureLevel level) {
    switch (static_cast<int>(level)) {
        case 5: return L"Feature Level NULL";
        case 20: return L"Feature Level 2_0";
        case 21: return L"Feature Level 2_1";
        case 30: return L"Feature Level 3_0";
        case 31: return L"Feature Level 3_1";
        case 40: return L"Feature Level 4_0";
        case 41: return L"Feature Level 4_1";
        case 45: return L"Feature Level 4_5";
        case 50: return L"Feature Level 5_0";
        default: return L"Invalid Level";
    }
}

const char* const kStageNames[] = {"VertexShader", "GeometryShader", "PixelShader"};
const EShaderType kStages[] = {eVertexShader, eGeometryShader, ePixelShader};
const char* const kTextureNames[] = {"NormalTexture", "CubeTexture", "VolumeTexture"};
const ETextureType kTextureTypes[] = {eTexture2D, eTextureCube, eTextureVolume};

std::wstring Widened(const char* text) {
    std::wstring out;
    for (const char* c = text; *c; ++c) out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return out;
}

// An integer element: the leading decimal digits, clamped to int.
int ToInt(const char* text, int base) {
    errno = 0;
    const long long value = base == 16 ? static_cast<long long>(std::strtoul(text, nullptr, 16))
                                       : std::strtoll(text, nullptr, 10);
    if (base == 16) return static_cast<int>(static_cast<unsigned int>(value));
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float ToFloat(const char* text) { return std::strtof(text, nullptr); }

// The element text widened in the current locale (bytes it cannot convert
// are taken one by one).
KString Text(const char* text) {
    const size_t length = std::strlen(text);
    std::vector<wchar_t> wide(length + 1, L'\0');
    size_t count = 0;
    if (VRX::OS::mbstowcs(&count, wide.data(), wide.size(), text, length) == 0) return KString(wide.data());
    return KString(Widened(text).c_str());
}

}  // namespace

void ADeviceCaps::WriteXMLValue(StringBuilderA& text, const KString& name, const KString& value) {
    // Markup characters are escaped; a character the locale cannot encode is
    // written as a character reference.
    std::string escaped;
    std::mbstate_t state{};
    for (const wchar_t* c = value.ToChars(); c && *c; ++c) {
        switch (*c) {
            case L'&': escaped += "&amp;"; continue;
            case L'<': escaped += "&lt;"; continue;
            case L'>': escaped += "&gt;"; continue;
            default: break;
        }
        char bytes[MB_LEN_MAX];
        const size_t n = std::wcrtomb(bytes, *c, &state);
        if (n == static_cast<size_t>(-1)) {
            state = std::mbstate_t{};
            escaped += "&#" + std::to_string(static_cast<unsigned long>(*c)) + ";";
        } else {
            escaped.append(bytes, n);
        }
    }
    text.Add("<");
    text.Add(name.ToChars());
    text.Add(">");
    text.Add(escaped.c_str());
    text.Add("</");
    text.Add(name.ToChars());
    text.Add(">\n");
}

void ADeviceCaps::WriteZUPSection(StringBuilderA& text, ADeviceCaps* caps) {
    if (!caps) return;
    CLocale numbers;
    auto element = [&](const std::string& name, const KString& value) {
        WriteXMLValue(text, KString(Widened(name.c_str()).c_str()), value);
    };
    text.Add("\n<ZUP>\n");
    element("FeatureLevel", KString(FeatureLevelText(caps->FeatureLevel())));
    element("DeviceName", caps->Adapter());
    element("DeviceID", caps->DeviceID());
    element("Driver", caps->Driver());
    element("API", caps->API() + L" " + Printed("%f", caps->APIVersion()).ToChars());
    element("VendorID", Hexadecimal(caps->VendorID()));
    element("ShortIndex", YesNo(caps->SixteenBitIndicesOnly()));
    element("MaxVertexIndex", Decimal(caps->MaxVertexIndex()));
    element("MaxPrimitives", Decimal(caps->MaxPrimitives()));
    element("MaxStreams", Decimal(caps->MaxVertexStreams()));
    element("MaxTexcoords", Decimal(caps->MaxVertexTextureCoordinates()));
    element("MaxClipPlanes", Decimal(caps->MaxClipPlanes(false)));
    element("MaxTargets", Decimal(caps->MaxTargets()));
    element("MaxUAVs", Decimal(caps->MaxUAVs()));
    element("TargetsDifferentFormats", YesNo(caps->TargetsDifferentFormats()));
    element("MaxMultiSampleCount", Decimal(caps->MaxMultiSampleCount()));
    for (int s = 0; s < 3; ++s) {
        const std::string stage = kStageNames[s];
        element(stage + "_Version", Printed("%f", caps->BestShaderVersion(kStages[s])));
        element(stage + "_Instructions", Decimal(caps->MaxShaderInstructions(kStages[s])));
        element(stage + "_Textures", Decimal(caps->MaxTextures(kStages[s])));
        element(stage + "_ConstSlots", Decimal(caps->MaxConstantsSlots(kStages[s])));
        element(stage + "_ConstsPerSlot", Decimal(caps->MaxConstantsPerSlot(kStages[s])));
    }
    for (int t = 0; t < 3; ++t) {
        const std::string texture = kTextureNames[t];
        const vec3<int> size = caps->MaxTextureSize(kTextureTypes[t]);
        element(texture + "_MaxWidth", Decimal(size.x));
        element(texture + "_MaxHeight", Decimal(size.y));
        element(texture + "_MaxDepth", Decimal(size.z));
        element(texture + "_NonPowOfTwoSize", YesNo(caps->SupportsArbitraryTextureSize(kTextureTypes[t]) == 2));
    }
    text.Add("</ZUP>\n");
}

void ADeviceCaps::ToXMLFile(KString& path) {
    FILE* file = nullptr;
    if (VRX::OS::ufopen(&file, path, "w+") != 0 || !file) return;
    StringBuilderA text;
    text.SetCapacity(256);
    WriteZUPSection(text, this);
    if (text.Text()) std::fwrite(text.Text(), 1, std::strlen(text.Text()), file);
    std::fclose(file);
}

void ADeviceCaps::FromXMLFile(KString& path, DeviceInfo& info, FeatureDesc& desc) {
    IFileHandler* handler = Sys::FileHandler();
    if (!handler) return;
    std::unique_ptr<KString> found(handler->FindFile(&path, 3));
    if (!found) return;
    FILE* file = nullptr;
    if (VRX::OS::ufopen(&file, *found, "rb") != 0 || !file) return;
    TiXmlDocument document;
    const bool loaded = document.LoadFile(file);
    std::fclose(file);
    if (!loaded) return;
    TiXmlElement* root = document.RootElement();
    if (!root) return;
    TiXmlElement* zup = std::strcmp(root->Value(), "ZUP") == 0 ? root : root->FirstChildElement("ZUP");
    if (!zup) return;

    // The identity texts and the limits by element name.
    const std::map<std::string, KString*> texts = {{"FeatureLevel", &info.FeatureLevel},
                                                   {"DeviceName", &info.DeviceName},
                                                   {"DeviceID", &info.DeviceID},
                                                   {"Driver", &info.Driver}};
    std::map<std::string, int*> integers = {
        {"MaxVertexIndex", &desc.MaxVertexIndex}, {"MaxPrimitives", &desc.MaxPrimitives},
        {"MaxStreams", &desc.MaxStreams},         {"MaxTexcoords", &desc.MaxTexcoords},
        {"MaxClipPlanes", &desc.MaxClipPlanes},   {"MaxTargets", &desc.MaxTargets},
        {"MaxUAVs", &desc.MaxUAVs},               {"MaxMultiSampleCount", &desc.MaxMultiSampleCount}};
    std::map<std::string, bool*> flags = {{"ShortIndex", &desc.ShortIndex},
                                          {"TargetsDifferentFormats", &desc.TargetsDifferentFormats}};
    std::map<std::string, float*> versions;
    for (int s = 0; s < 3; ++s) {
        ShaderDesc& shader = desc.Shaders[kStages[s]];
        const std::string stage = kStageNames[s];
        versions[stage + "_Version"] = &shader.Version;
        integers[stage + "_Instructions"] = &shader.Instructions;
        integers[stage + "_Textures"] = &shader.Textures;
        integers[stage + "_ConstSlots"] = &shader.ConstSlots;
        integers[stage + "_ConstsPerSlot"] = &shader.ConstsPerSlot;
    }
    TexDesc* const textures[] = {&desc.Tex2D, &desc.TexCube, &desc.TexVolume};
    for (int t = 0; t < 3; ++t) {
        const std::string texture = kTextureNames[t];
        integers[texture + "_MaxWidth"] = &textures[t]->MaxWidth;
        integers[texture + "_MaxHeight"] = &textures[t]->MaxHeight;
        integers[texture + "_MaxDepth"] = &textures[t]->MaxDepth;
        flags[texture + "_NonPowOfTwoSize"] = &textures[t]->NonPowOfTwoSize;
    }

    CLocale numbers;
    for (TiXmlElement* e = zup->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Value();
        const char* text = e->GetText() ? e->GetText() : "";
        const bool yes = std::strcmp(text, "TRUE") == 0;
        if (KString* field = texts.count(name) ? texts.at(name) : nullptr) {
            *field = Text(text);
        } else if (name == "API") {
            // The first word (at most 255 characters) and the number after it.
            char word[256] = {};
            float version = 0.0f;
            const int read = std::sscanf(text, "%255s %f", word, &version);
            info.API = Text(word);
            if (read == 2) info.APIVersion = version;
        } else if (name == "VendorID") {
            info.VendorID = ToInt(text, 16);
        } else if (int* number = integers.count(name) ? integers.at(name) : nullptr) {
            *number = ToInt(text, 10);
        } else if (bool* flag = flags.count(name) ? flags.at(name) : nullptr) {
            *flag = yes;
        } else if (float* version = versions.count(name) ? versions.at(name) : nullptr) {
            *version = ToFloat(text);
        }
    }
}

}  // namespace VRX::Devices
