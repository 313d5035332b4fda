#pragma once
// Test doubles of the mesh routine tests: a device that logs every
// polytriangle action with all its arguments (points, colours, normals, world
// points, w, parameters), checks device-coordinate calls against the hard clip
// and every number for NaN, and can throw from its n-th call; a rendition with
// a small perspective transform; a shader that counts its shade calls.

#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Procedural_Texture.h"
#include "pexal/PX_Rendition.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace meshtest {

struct Call {
    int slot = -1;
    int count = 0;
    std::vector<PX_Point_D> points;
    bool has_colours = false;
    std::vector<PX_RGB32> colours;
    bool one = false;
    bool has_normals = false;
    std::vector<PX_Vector> normals;
    bool has_world = false;
    std::vector<PX_Point_D> world;
    bool has_w = false;
    std::vector<float> w;
    bool has_parameters = false;
    std::vector<PX_Parameter> parameters;
    int width = 0;
    bool planes = false;  // the rendition handed on still had cutting planes
};

class Recorder : public PX_Device_Data {
public:
    Recorder(int width, int height);
    // A new, established recorder logging the polytriangle slots 10 to 34.
    static PX_Pointer<Recorder> make(int width = 100, int height = 100);

    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    std::vector<Call> calls;
    std::vector<std::string> problems;  // DC points outside the clip, NaN numbers
    int throw_at = 0;                   // throws from this call (1-based); 0: never
    int call_number = 0;
    bool keep = true;                   // false: check each call, keep only the last
    bool silent = false;                // true: count calls only, log and check nothing

    std::vector<Call const*> of(int slot) const;
    long triangles() const;  // triangles of all logged calls

    // Logs one call; the templates below unpack the slot arguments.
    // Null when calls are not kept.
    Call* log(int slot, PX_Rendition const* r, int count);
    void check_dc(PX_Rendition const* r, int count, PX_Point const* p);
    // Checks the last call for NaN (each new call checks the one before).
    void finish();
};

// A rendition of the recorder: device x = object x, device y = object y, w = 1 + z
// (near limit 0.5, so z <= -0.5 lies behind), hard clip 0..99 both ways, an
// identity object-to-projected matrix (facing value = the normal's z).
PX_Rendition rendition(Recorder const* device);

// A shader body counting its shade calls; it returns the given colour (grey
// without one) scaled by the normal's z folded to 0.25 .. 1.
class Counting_Shader : public PX_Shader_Data {
public:
    explicit Counting_Shader(bool textured = false) : m_textured(textured) {}
    Counting_Shader(Counting_Shader const& o) : PX_Shader_Data(o), m_textured(o.m_textured) {}
    Counting_Shader* copy() const override { return new Counting_Shader(*this); }
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const*, PX_Vector const* normal, PX_Point const* point, PX_RGBA const* color,
                  PX_Parameter const*, int, PX_Vector const*) const override;

    mutable std::atomic<long> calls{0};
    mutable std::atomic<long> nan_inputs{0};

private:
    bool m_textured;
};

// A shader handle over a body.
class Shader_Handle : public PX_Shader {
public:
    explicit Shader_Handle(PX_Counted* body) : PX_Shader(body) {}
};

// Gives the rendition a distant light.
void add_light(PX_Rendition& r);

// The strip list of a natural strip over n points.
std::vector<int> natural_list(int n);

}  // namespace meshtest
