#pragma once
// The painter renderer of the painters bundle: resolves visibility by the
// painter's algorithm. Primitives reaching it in device coordinates become
// hidden items kept in depth order; at update they are drawn far to near
// through the renderer below's 2D actions, cutting items that interpenetrate
// or overlap cyclically, optionally tile by tile. What need not be sorted
// passes straight through.

#include "painters/Hidden_Item.h"

#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer.h"

// The five option entries of one option table.
class Paint_Options {
public:
    explicit Paint_Options(PX_Option_Table& table);
    Paint_Options(Paint_Options const&) = delete;
    Paint_Options& operator=(Paint_Options const&) = delete;

    PX_Option* transparent_only;
    PX_Option* software_only;
    PX_Option* z_sort_only;
    PX_Option* spatial_subdivision;
    PX_Option* enable_address;
};

class Painter : public PX_Renderer_Data {
public:
    // Cuts allowed in one update; once spent, candidates are drawn uncut.
    static constexpr int Cut_Budget = 20000;
    // Scan restarts allowed while choosing one item; then it is drawn as it is.
    static constexpr int Restart_Budget = 4096;

    explicit Painter(PX_Renderer const& next);
    ~Painter() override;

    int establish_configuration() override;
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const& area) override;

    // Whether a primitive with this rendition goes straight to the renderer below.
    bool passthru(PX_Rendition const& rendition) const;
    bool face_passthru(PX_Rendition const& r) const { return passthru(r); }
    bool edge_passthru(PX_Rendition const& r) const { return passthru(r); }
    bool misc_passthru(PX_Rendition const& r) const { return passthru(r); }

    void insert(Hidden_Item* item);
    Hidden_Item* linearize_tree();
    void draw_hidden_item(Hidden_Item* item);

    void full_sort_and_draw(Hidden_Item* list, PX_Int_Rectangle const& area);
    Hidden_Item* find_next_to_draw(Hidden_Item* ring, Hidden_Item** pending);
    Hidden_Item* move_head_after_this(Hidden_Item* head, Hidden_Item* item);
    // A cut that counts against the budget.
    bool budget_cut(Hidden_Item* item, PX_Plane const* plane);

    void quadratize_and_draw(int count, Hidden_Item* list, PX_Int_Rectangle const& area, bool x_first);
    void chop_x_and_try_again(Hidden_Item* list, PX_Int_Rectangle const& area);
    void chop_y_and_try_again(Hidden_Item* list, PX_Int_Rectangle const& area);

    Paint_Options own_options;
    Paint_Options current_options;
    bool transparent_only = true;
    bool software_only = false;
    bool z_sort_only = false;
    bool spatial_subdivision = false;
    unsigned char const* enable_address = nullptr;
    Hidden_Item* hidden_root = nullptr;
    int cuts_left = Cut_Budget;
};

extern "C" PX_Renderer_Data* PV_Renderer(PX_Renderer const& next);
