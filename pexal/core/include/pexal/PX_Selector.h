#pragma once
// Selectors: devices that do not draw but find out which primitives of a picture
// touch a selection region. The client marks what it draws with key paths; the
// selector breaks every primitive down through the standard routines until the
// device-coordinate actions, which selector bundles override with hit tests, and
// records each hit primitive with its key path and proximity in a list ordered
// nearest first.

#include "pexal/PX_Device.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Option_Table.h"

#include <cstdint>
#include <map>

class PX_Selector_Item {
public:
    PX_Selector_Item() = default;
    PX_Selector_Item(int count, void const* const* keys, int ordinal, float proximity);
    PX_Selector_Item(PX_Selector_Item const& other);
    // Copies count, ordinal, proximity and keys, reallocating the key array only
    // when the counts differ.
    PX_Selector_Item& operator=(PX_Selector_Item const& other);
    ~PX_Selector_Item();

    void const** keys = nullptr;  // key path from level 0
    int32_t key_count = 0;
    int32_t primitive_ordinal = 0;  // number of the primitive since the last key change, from 1
    float proximity = 0.0f;         // smaller is nearer
};

// Adds the option "Is Selector" (bool, local, default true) to a table, so that a
// selector can be recognised through its options.
class PX_Selector_Options {
public:
    explicit PX_Selector_Options(PX_Option_Table& table);
};

class PX_Selector_Data : public PX_Device_Data {
public:
    PX_Selector_Data();
    PX_Selector_Data(PX_Selector_Data const&) = delete;
    PX_Selector_Data& operator=(PX_Selector_Data const&) = delete;
    ~PX_Selector_Data() override;

    // Installs the selector actions (wrapping and forwarding forms) as own slots.
    void set_selector_actions();

    // Stores key at level (a negative level is refused), raises the key depth to
    // level and restarts the primitive ordinal.
    void set_selection_key(void const* key, int level);
    bool keys_match(PX_Selector_Item const& item) const;
    // Records the current primitive when a hit test marked it.
    void add_selection_item();
    // Hands out the nearest item and removes it; false when the list is empty.
    bool show_next_selection_item(PX_Selector_Item* item);

    void begin_picture(PX_Document_Info* info) override;
    void end_picture() override;
    void update(PX_Int_Rectangle const& rectangle) override;
    void load_palette() override;

    // The steps of the wrapping actions: entering the outermost action of a
    // primitive counts it and clears hit and missed; leaving it records the item.
    void begin_primitive();
    void end_primitive();
    // Leaves a primitive without recording it (a breakdown that was interrupted).
    void end_primitive_quietly();

    int key_depth() const { return m_key_depth; }
    int primitive_ordinal() const { return m_primitive_ordinal; }
    int item_count() const { return m_item_count; }
    int nesting_depth() const { return m_nesting_depth; }
    void const* key(int level) const { return level >= 0 && level <= m_key_depth ? m_keys[level] : nullptr; }

    bool nearest_only = false;
    bool partial_allowed = true;
    int32_t line_weight_limit = 1;

    // Written by the hit tests for the current primitive.
    float proximity = 0.0f;
    bool hit = false;
    bool missed = false;

private:
    void clear_items();

    PX_Growable_Array<void const*> m_keys;
    int32_t m_key_depth;
    int32_t m_primitive_ordinal;
    int32_t m_item_count;
    int32_t m_nesting_depth;
    // Items in ascending proximity; among equal proximities the newest first.
    std::multimap<float, PX_Selector_Item> m_items;
    PX_Selector_Options m_own_selector_options;
    PX_Selector_Options m_current_selector_options;
};

// The selector actions that set_selector_actions installs, one line each:
// W(slot, name, parameters) wraps: it breaks the primitive down with the slot's
// standard routine through the selector's own slots and records one item per
// outermost primitive. F(slot, name, target, parameters) forwards the geometry
// of a colorized, Gouraud, Phong or textured primitive to the plain action
// target of the same coordinate form. null_function (depth images and the two
// clears) does nothing.
#define PX_SELECTOR_ACTION_LIST(W, F) \
    W(2, Select_3D_Tristrip, (PX_Renderer_Data const*, PX_Rendition const*, PX_Tristrip const*)) \
    W(3, Select_3D_Linestrip, (PX_Renderer_Data const*, PX_Rendition const*, PX_Linestrip const*)) \
    W(4, Select_3D_Markerstrip, (PX_Renderer_Data const*, PX_Rendition const*, PX_Markerstrip const*)) \
    W(5, Select_3D_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polytriangle const*)) \
    W(6, Select_3D_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polyline const*)) \
    W(7, Select_3D_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polymarker const*)) \
    W(8, Select_3D_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polygon const*)) \
    W(10, Select_2D_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    W(11, Select_DC_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    W(12, Select_2DI_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    W(13, Select_DCI_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    F(15, Select_2D_Colorized_Polytriangle, 10, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    F(16, Select_DC_Colorized_Polytriangle, 11, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    F(17, Select_2DI_Colorized_Polytriangle, 12, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    F(18, Select_DCI_Colorized_Polytriangle, 13, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    F(20, Select_2D_Gouraud_Polytriangle, 10, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    F(21, Select_DC_Gouraud_Polytriangle, 11, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    F(22, Select_2DI_Gouraud_Polytriangle, 12, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    F(23, Select_DCI_Gouraud_Polytriangle, 13, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    F(25, Select_2D_Phong_Polytriangle, 10, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(26, Select_DC_Phong_Polytriangle, 11, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(27, Select_2DI_Phong_Polytriangle, 12, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(28, Select_DCI_Phong_Polytriangle, 13, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(30, Select_2D_Textured_Polytriangle, 10, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(31, Select_DC_Textured_Polytriangle, 11, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(32, Select_2DI_Textured_Polytriangle, 12, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(33, Select_DCI_Textured_Polytriangle, 13, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    W(35, Select_2D_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    W(36, Select_DC_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    W(37, Select_2DI_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    W(38, Select_DCI_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    F(40, Select_2D_Colorized_Polyline, 35, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    F(41, Select_DC_Colorized_Polyline, 36, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    F(42, Select_2DI_Colorized_Polyline, 37, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    F(43, Select_DCI_Colorized_Polyline, 38, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    F(45, Select_2D_Gouraud_Polyline, 35, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    F(46, Select_DC_Gouraud_Polyline, 36, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    F(47, Select_2DI_Gouraud_Polyline, 37, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    F(48, Select_DCI_Gouraud_Polyline, 38, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    F(50, Select_2D_Phong_Polyline, 35, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(51, Select_DC_Phong_Polyline, 36, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(52, Select_2DI_Phong_Polyline, 37, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(53, Select_DCI_Phong_Polyline, 38, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    F(55, Select_2D_Textured_Polyline, 35, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(56, Select_DC_Textured_Polyline, 36, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(57, Select_2DI_Textured_Polyline, 37, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(58, Select_DCI_Textured_Polyline, 38, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    W(60, Select_2D_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    W(61, Select_DC_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    W(62, Select_2DI_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    W(63, Select_DCI_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    F(64, Select_2D_Colorized_Polymarker, 60, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    F(65, Select_DC_Colorized_Polymarker, 61, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    F(66, Select_2DI_Colorized_Polymarker, 62, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    F(67, Select_DCI_Colorized_Polymarker, 63, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    F(68, Select_2D_Textured_Polymarker, 60, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(69, Select_DC_Textured_Polymarker, 61, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(70, Select_2DI_Textured_Polymarker, 62, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    F(71, Select_DCI_Textured_Polymarker, 63, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    W(72, Select_2D_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    W(73, Select_DC_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    W(74, Select_2DI_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    W(75, Select_DCI_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    W(76, Select_2D_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    W(77, Select_DC_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    W(78, Select_2DI_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    W(79, Select_DCI_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    W(80, Select_2D_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    W(81, Select_DC_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    W(82, Select_2DI_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    W(83, Select_DCI_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    W(84, Select_2D_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*)) \
    W(85, Select_DC_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*)) \
    W(86, Select_2DI_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*)) \
    W(87, Select_DCI_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*)) \
    W(88, Select_2D_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Shared_Image const*)) \
    W(89, Select_DC_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Shared_Image const*)) \
    W(90, Select_2DI_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_Shared_Image const*)) \
    W(91, Select_DCI_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_Shared_Image const*)) \
    W(92, Select_2D_Text, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, char const*, int)) \
    W(93, Select_2D_Text_Wide, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, wchar_t const*, int)) \
    W(94, Select_2DI_Text, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, char const*, int)) \
    W(95, Select_2DI_Text_Wide, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, wchar_t const*, int)) \
    W(96, Select_DC_RGB32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, PX_RGB32 const*, int, PX_Packing const*)) \
    W(97, Select_DCI_RGB32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*)) \
    W(100, Select_DC_Index8_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned char const*)) \
    W(101, Select_DCI_Index8_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned char const*)) \
    W(104, Select_DC_Bitonal_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned char const*, PX_Bitonal_Format const*)) \
    W(105, Select_DCI_Bitonal_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned char const*, PX_Bitonal_Format const*))

#define PX_SELECTOR_DECLARE_WRAP(slot, name, params) void name params;
#define PX_SELECTOR_DECLARE_FORWARD(slot, name, target, params) void name params;
PX_SELECTOR_ACTION_LIST(PX_SELECTOR_DECLARE_WRAP, PX_SELECTOR_DECLARE_FORWARD)
#undef PX_SELECTOR_DECLARE_WRAP
#undef PX_SELECTOR_DECLARE_FORWARD

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned short const*);
void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned short const*);
void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned long const*);
void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned long const*);
void null_function(PX_Renderer_Data const*, PX_Rendition const*);
