#include "vrx/devices/system/Statistics.h"

#include "vrx/devices/system/Sys.h"
#include "vrx/objects/OS.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

Statistics::Statistics() {
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } initial[] = {{L"InputFilename", L""},           {L"OutputFilename", L""},
                   {L"TimeStamp", L""},               {L"StatsTimingExists", L"false"},
                   {L"StatsCountingExists", L"false"}, {L"StatsReleaseCompile", L"true"}};
    for (const auto& entry : initial) mParameters.Add(new AParameter(Intern(entry.name), KString(entry.value), true));
}

AParameter* Statistics::Find(KString& name) {
    return mParameters[mParameters.IndexOfName(Intern(&name))];
}

void Statistics::AddToParameter(KString& name, KString& value, bool isPublic) {
    if (AParameter* p = Find(name))
        p->AsString(&value);
    else
        mParameters.Add(new AParameter(Intern(&name), value, isPublic));
}

template <class T>
void Statistics::Change(KString& name, T value, bool isPublic, bool add) {
    AParameter* p = Find(name);
    if (!p) {
        mParameters.Add(new AParameter(Intern(&name), value, isPublic, false));
        return;
    }
    // Integers wrap rather than overflow.
    if (p->Type() == AParameter::Int)
        p->AsInt(add ? static_cast<int>(static_cast<unsigned int>(p->AsInt()) + static_cast<unsigned int>(value))
                      : static_cast<int>(value));
    else if (p->Type() == AParameter::LongLong)
        p->AsLongLong(add ? static_cast<long long>(static_cast<unsigned long long>(p->AsLongLong()) +
                                                    static_cast<unsigned long long>(value))
                           : static_cast<long long>(value));
}

void Statistics::AddToParameter(KString& name, long long value, bool isPublic) { Change(name, value, isPublic, true); }
void Statistics::AddToParameter(KString& name, int value, bool isPublic) { Change(name, value, isPublic, true); }
void Statistics::SetParameter(KString& name, long long value, bool isPublic) { Change(name, value, isPublic, false); }
void Statistics::SetParameter(KString& name, int value, bool isPublic) { Change(name, value, isPublic, false); }

void Statistics::InputFilename(KString* name) {
    KString key(L"InputFilename");
    KString value(name ? *name : KString());
    AddToParameter(key, value, true);
}

void Statistics::OutputFilename(KString* name) {
    KString key(L"OutputFilename");
    KString value(name ? *name : KString());
    AddToParameter(key, value, true);
}

KString Statistics::OutputFilename() const {
    const AParameter* p = mParameters[mParameters.IndexOfName(Intern(L"OutputFilename"))];
    return p && p->AsString() ? *p->AsString() : KString();
}

void Statistics::TimeStamp(KString* stamp) {
    KString key(L"TimeStamp");
    KString value(stamp ? *stamp : KString());
    AddToParameter(key, value, true);
}

void Statistics::Reset() {
    for (int i = 0; i < mParameters.Count(); ++i) {
        AParameter* p = mParameters[i];
        if (!p->IsPublic()) continue;
        if (p->Type() == AParameter::Int) p->AsInt(0);
        if (p->Type() == AParameter::LongLong) p->AsLongLong(0);
    }
}

long long Statistics::ClockTicks() const { return OS::ClockTicks(); }
void Statistics::StartTime(long long* accumulator) const {
    if (accumulator) *accumulator -= ClockTicks();
}
void Statistics::EndTime(long long* accumulator) const {
    if (accumulator) *accumulator += ClockTicks();
}
float Statistics::TicksToMSec(long long ticks) const { return static_cast<float>(ticks) / 1000.0f; }
float Statistics::MSecPerIteration(long long ticks, int iterations) const {
    return TicksToMSec(ticks) / static_cast<float>(iterations);
}

void Statistics::StringOutput(KString* line) { Sys::Error(line, nullptr); }

void Statistics::Dump() {
    const bool dialog = ObjModel::ErrorDialogEnabled();
    ObjModel::ErrorDialogEnabled(false);
    auto line = [](const KString& text) { Sys::Error(text.ToChars(), nullptr); };
    line(KString(L"<Statistics>"));
    line(KString(L"  <StatisticsRun>"));
    for (int i = 0; i < mParameters.Count(); ++i) {
        const AParameter* p = mParameters[i];
        KString value;
        switch (p->Type()) {
            case AParameter::Int: value = KString(p->AsInt()); break;
            case AParameter::LongLong: value = KString(OS::TicksToMSec(p->AsLongLong())); break;
            case AParameter::String: value = p->AsString() ? *p->AsString() : KString(); break;
            default: continue;
        }
        const wchar_t* name = p->Name() ? p->Name()->Text() : L"";
        line(KString(L"    <") + name + L">" + value + L"</" + name + L">");
    }
    line(KString(L"  </StatisticsRun>"));
    line(KString(L"</Statistics>"));
    ObjModel::ErrorDialogEnabled(dialog);
}

}  // namespace VRX::Devices
