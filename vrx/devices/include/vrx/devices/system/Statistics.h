#pragma once
// The statistics recorder of one run: named counters, timings in clock ticks
// and texts, dumped as a small XML document through the error log.

#include "vrx/devices/effects/Parameters.h"
#include "vrx/objects/KString.h"

namespace VRX::Devices {

class Statistics : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<Statistics> {
public:
    Statistics();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;
    ~Statistics() = default;

    // A string entry is created or replaced; an integer entry is created or
    // has the value added to it.
    void AddToParameter(VRX::Objects::KString& name, VRX::Objects::KString& value, bool isPublic);
    void AddToParameter(VRX::Objects::KString& name, long long value, bool isPublic);
    void AddToParameter(VRX::Objects::KString& name, int value, bool isPublic);
    // Creates or overwrites.
    void SetParameter(VRX::Objects::KString& name, long long value, bool isPublic);
    void SetParameter(VRX::Objects::KString& name, int value, bool isPublic);

    void InputFilename(VRX::Objects::KString* name);
    void OutputFilename(VRX::Objects::KString* name);
    VRX::Objects::KString OutputFilename() const;
    void TimeStamp(VRX::Objects::KString* stamp);

    AParameterSet& Parameters() { return mParameters; }
    // Zeroes the public integer entries.
    void Reset();

    // Timing in clock ticks (microseconds of the wall clock): a start and an
    // end around some work add its ticks to the accumulator.
    long long ClockTicks() const;
    void StartTime(long long* accumulator) const;
    void EndTime(long long* accumulator) const;
    float TicksToMSec(long long ticks) const;
    float MSecPerIteration(long long ticks, int iterations) const;

    // Writes the document line by line through Sys::Error, with the error
    // dialog off; values are written as they are.
    void Dump();
    void StringOutput(VRX::Objects::KString* line);

    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<Statistics>::NetObjectCount(); }

    // Set by the host when the last stop of the device system is to dump.
    bool mEnabled = false;

private:
    // The entry of the name, or null.
    AParameter* Find(VRX::Objects::KString& name);
    template <class T>
    void Change(VRX::Objects::KString& name, T value, bool isPublic, bool add);

    AParameterSet mParameters;
};

}  // namespace VRX::Devices
