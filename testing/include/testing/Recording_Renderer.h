#pragma once
// A graphics interface device whose chosen action slots log every call: the
// slot, the rendition, the point count, the points, the colours and the other
// numbers, and for image slots the pixel bytes. A logged slot can also hand the
// call on to the routine the slot held before (the standard routine), so a
// test sees what a routine produces at one level while the drawing continues.

#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Types.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace cgtest {

struct Recorded_Call {
    int slot = -1;
    std::optional<PX_Rendition> rendition;  // a counted copy of the handle
    int count = -1;                         // the point count of counted slots
    std::vector<PX_Point_D> points;         // every point form, as doubles
    std::vector<PX_RGB32> colours;          // colours of the slot (per segment, vertex, ...)
    bool has_colours = false;               // a colour pointer was given
    bool flag = false;                      // the bool argument (one colour for all)
    std::vector<double> numbers;            // other ints and doubles in order (row bytes, ranges, radii)
    std::vector<uint8_t> bytes;             // image slots: the pixel rows, top row first, no padding
    int32_t packing = 0;                    // RGB32 images
    int32_t bitonal_format = 0;             // bitonal images

    // Image slots: width and height of the rows (end - start + 1).
    int width() const;
    int height() const;
};

class Recording_Renderer : public PX_Device_Data {
public:
    // A device of the given window size and colour system that logs the listed slots.
    Recording_Renderer(int width, int height, std::initializer_list<int> slots, int color_system = 1);

    // A new, established recorder.
    static PX_Pointer<Recording_Renderer> make(int width, int height, std::initializer_list<int> slots,
                                               int color_system = 1);

    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    // Starts logging one more slot (keeping what the slot held as the routine
    // to hand on to).
    void record(int slot);
    // Whether logged calls are handed on to the routine the slot held before.
    void set_pass_on(bool pass_on) { m_pass_on = pass_on; }
    bool pass_on() const { return m_pass_on; }
    // The routine a logged slot held before it was logged.
    PX_Action_Entry const& original(int slot) const { return m_original[slot]; }

    std::vector<Recorded_Call> calls;
    // Calls of one slot.
    std::vector<Recorded_Call const*> calls_of(int slot) const;
    // Total points of the calls of one slot.
    long points_of(int slot) const;

private:
    PX_Action_Entry m_original[PX_Action::Count];
    bool m_pass_on = false;
};

}  // namespace cgtest
