#pragma once
// A flat snapshot of 36 pipeline settings as raw 32-bit values, filled from a
// device's state objects (DumpVRXState) or from the graphics API
// (DumpHWState); two snapshots compare, and a snapshot prints as readable
// text to standard output or to a file of 32-bit wide characters.

#include <cstdio>

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

enum ESTATETYPE : int {
    eStateCullMode = 0,
    eStateFrontCounterClockwise,
    eStateFillMode,
    eStateColorInterpolation,
    eStateDepthBias,
    eStateDepthBiasClamp,
    eStateSlopeScaleDepthBias,
    eStateDepthClipEnable,
    eStateAntialiasedLineEnable,
    eStateMultisampleAntiAlias,
    eStateScissorTestEnable,
    eStatePointSize,
    eStateBlendOpAlpha,
    eStateDestBlendAlpha,
    eStateSrcBlendAlpha,
    eStateBlendEnable,
    eStateBlendOp,
    eStateDestBlend,
    eStateSrcBlend,
    eStateColorWriteEnable,
    eStateBlendFactor,
    eStateDepthEnable,
    eStateDepthFunction,
    eStateDepthWriteEnable,
    eStateCCWStencilDepthFailOp,
    eStateCCWStencilFailOp,
    eStateCCWStencilFunction,
    eStateCCWStencilPassOp,
    eStateStencilEnable,
    eStateStencilDepthFailOp,
    eStateStencilFailOp,
    eStateStencilFunction,
    eStateStencilPassOp,
    eStateStencilReadMask,
    eStateStencilWriteMask,
    eStateStencilReference,
    eStateTypeCount
};

class AStateBlock : public VRX::Objects::HeapOperators {
public:
    static constexpr int kEntries = eStateTypeCount;

    AStateBlock();
    ~AStateBlock();
    AStateBlock(const AStateBlock& other);
    // Copies the entries; the output file is not copied.
    AStateBlock& operator=(const AStateBlock& other);

    // Stores the value; a type outside 0 to 35 is refused.
    void Write(ESTATETYPE type, int value);
    void Write(int type, unsigned int value) { Write(static_cast<ESTATETYPE>(type), static_cast<int>(value)); }
    // The entry, 0 outside 0 to 35.
    int Entry(int type) const;

    // Prints the 36 entries, one a line, to the file at `path` (replaced) or
    // to standard output without one; -1 when the file cannot be opened.
    int Output(const char* path);
    // Prints the entries that differ, each from this block and then from
    // `other`; with `stop` the first difference ends the comparison without
    // printing. True when all entries are equal; false when the file cannot
    // be opened.
    bool Diff(AStateBlock& other, bool stop, char* path);

    // The label, a tab and the value's text (a value outside its name table
    // prints as its number).
    void DumpEntry(ESTATETYPE type, int value);
    void Dump(const wchar_t* text);
    void DumpFloat(float value);
    void DumpHEX(int value);

private:
    bool Open(const char* path);
    void Close();

    int* mEntries;
    FILE* mOutput = nullptr;
};

}  // namespace VRX::Devices
