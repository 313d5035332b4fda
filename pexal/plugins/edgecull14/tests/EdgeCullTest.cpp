// Hidden-line renderer: options, recording actions, range edits and the quadtree.
#include "EdgeCullFixture.h"

#include "pexal/PX_Bundle.h"

#include "plugins/Chain.h"

#include <random>
#include <set>

using edgecull_test::Stack;
using edgecull_test::count_lines;
using edgecull_test::count_triangles;

namespace {

TEST(EdgeCullOptions, ConstructorDefaultsAndColourPacking)
{
    Stack s;
    EdgeCull_Renderer& r = *s.renderer;
    EXPECT_EQ(r.hidden_line_color, PX_RGB32(0xFFFFFFFFu));
    EXPECT_EQ(r.intersection_line_color, PX_RGB32(0xFFFFFFFFu));
    EXPECT_FALSE(r.show_hidden_lines);
    EXPECT_FALSE(r.show_intersections);
    EXPECT_FALSE(r.use_double_precision);
    EXPECT_TRUE(r.own_options.hidden_line_color->is_set());
    EXPECT_FALSE(r.own_options.use_double_precision->is_set());
    // The definition value of "Display Hidden Lines" is true; the constructor sets false.
    EXPECT_TRUE(r.own_options.display_hidden_lines->definition().name() == PX_String(L"Display Hidden Lines"));

    r.own_options.set_hidden_line_color(0x112, 0x34, 0x56, 0x78);
    r.own_options.set_halo_gap(-3);
    s.establish();
    // Low 8 bits of r, g and b.
    EXPECT_EQ(r.hidden_line_color, PX_RGB32(0x78123456u));
    EXPECT_EQ(r.halo_gap, 0);  // a negative halo counts as none
}

TEST(EdgeCullRecording, DegenerateInputRecordsNothing)
{
    Stack s;
    float const nan = std::nanf("");
    float const inf = INFINITY;
    s.polyline({{1, 1, 0}});
    s.triangles({{0, 0, 0}, {10, 0, 0}});
    // |cross| <= 1e-5: edge-on.
    s.triangles({{0, 0, 0}, {10, 0, 0}, {20, 0, 5}});
    s.polyline({{nan, 1, 0}, {5, 5, 0}});
    s.polyline({{1, 1, inf}, {5, 5, 0}});
    s.triangles({{0, 0, 0}, {10, 0, 0}, {0, nan, 0}});
    PX_Point const marker{inf, 3, 0};
    PV_Call_Action<PX_Action::Draw_DC_Polymarker>(*s.renderer, &s.rendition, 1, &marker);
    EXPECT_EQ(count_lines(*s.renderer), 0);
    EXPECT_EQ(count_triangles(*s.renderer), 0);
    EXPECT_EQ(s.renderer->markers, nullptr);
}

TEST(EdgeCullRecording, SegmentsAreStoredLeftToRightWithTheRangeMirrored)
{
    Stack s;
    s.polyline({{5, 50, 1}, {5, 10, 2}});  // vertical, drawn downwards
    EdgeCull_Line const& l = *s.renderer->lines;
    EXPECT_EQ(l.start.y, 10);
    EXPECT_EQ(l.end.y, 50);
    EXPECT_EQ(l.a0, 0.0);
    EXPECT_EQ(l.a1, 1.0);
    EXPECT_FLOAT_EQ(l.z_max, 2);
    EXPECT_DOUBLE_EQ(l.tolerance, 0.01 / 40);

    // 2D: the window is 0..199; the pair crosses the left edge.
    PX_Point const p[2] = {{-100, 20, 0}, {100, 20, 0}};
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(*s.renderer, &s.rendition, 2, p);
    EdgeCull_Line const& c = *s.renderer->lines_tail;
    EXPECT_DOUBLE_EQ(c.a0, 0.5);
    EXPECT_DOUBLE_EQ(c.t0, 0.5);
    EXPECT_EQ(c.a1, 1.0);
    EXPECT_EQ(c.start.x, -100);  // the full endpoints are kept

    // Wholly beyond one side: nothing.
    PX_Point const out[3] = {{-10, 20, 0}, {-5, 30, 0}, {-1, 90, 0}};
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(*s.renderer, &s.rendition, 3, out);
    EXPECT_EQ(count_lines(*s.renderer), 2);

    // Reversed pair crossing the right edge: range mirrored onto start->end.
    PX_Point const rev[2] = {{300, 40, 0}, {100, 40, 0}};
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(*s.renderer, &s.rendition, 2, rev);
    EdgeCull_Line const& m = *s.renderer->lines_tail;
    EXPECT_EQ(m.start.x, 100);
    EXPECT_DOUBLE_EQ(m.a0, 0.0);
    EXPECT_NEAR(m.a1, 0.495, 1e-6);
}

TEST(EdgeCullRecording, ColorizedPairsTakeTheirColoursAsHiddenColoursWhenRetained)
{
    Stack s;
    s.renderer->own_options.set_retain_hidden_line_color(true);
    s.establish();
    PX_Point const p[3] = {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}};
    PX_RGB32 const colours[2] = {PX_RGB32(0xFF112233u), PX_RGB32(0xFF445566u)};
    PV_Call_Action<PX_Action::Draw_DC_Colorized_Polyline>(*s.renderer, &s.rendition, 3, p, colours, true);
    PV_Call_Action<PX_Action::Draw_2D_Colorized_Polyline>(*s.renderer, &s.rendition, 3, p, colours, false);
    std::vector<PX_RGB32> seen;
    for (EdgeCull_Line const* l = s.renderer->lines; l != nullptr; l = l->next) {
        seen.push_back(l->hidden_color);
        EXPECT_EQ(l->rendition.colors().front.rgb, l->hidden_color);
    }
    std::vector<PX_RGB32> const expected = {colours[0], colours[0], colours[0], colours[1]};
    EXPECT_EQ(seen, expected);
}

TEST(EdgeCullRecording, TrianglesAreStoredCounterclockwiseWithAUnitPlane)
{
    Stack s;
    s.triangles({{0, 0, 5}, {0, 10, 5}, {10, 0, 5}});  // clockwise
    EdgeCull_Triangle const& t = *s.renderer->triangles;
    EXPECT_EQ(t.p1.x, 10);
    EXPECT_NEAR(t.plane.c, 1.0, 1e-12);
    EXPECT_NEAR(t.plane.d, -5.0, 1e-12);
    EXPECT_GT(t.plane.compute_w(0.1f, PX_Point{1, 1, 6}), 0);
    EXPECT_EQ(t.plane.compute_w(0.1f, PX_Point{1, 1, 5.05f}), 0);
    EXPECT_FLOAT_EQ(s.renderer->extrema[1], 10);
    EXPECT_FLOAT_EQ(s.renderer->extrema[4], 5);
}

TEST(EdgeCullRecording, StripsCrossingTheWindowArePassedOnPerTriangle)
{
    Stack s;
    // Triangles 0 and 1 inside, 2 and 3 cross the right edge, 4 lies wholly beyond it.
    PX_Point const strip[7] = {{10, 10, 0},  {20, 30, 0},  {30, 10, 0}, {190, 30, 0},
                               {400, 10, 0}, {500, 30, 0}, {600, 10, 0}};
    PV_Call_Action<PX_Action::Draw_2D_Polytriangle>(*s.renderer, &s.rendition, 7, strip);
    EXPECT_EQ(count_triangles(*s.renderer), 4);
}

TEST(EdgeCullActions, ClearsDiscardRecordsAndImagesAndDotsDrawNothing)
{
    Stack s;
    s.polyline({{0, 0, 0}, {10, 10, 0}});
    PX_Point const dot{5, 5, 0};
    PV_Call_Action<PX_Action::Draw_DC_Dot>(*s.renderer, &s.rendition, &dot, nullptr);
    uint32_t pixel = 0xFF00FF00u;
    PX_DCI_Point const a{0, 0, 0}, b{0, 0, 0};
    PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*s.renderer, &s.rendition, &a, &b, 4,
                                                     reinterpret_cast<PX_RGB32 const*>(&pixel), 256, nullptr);
    PV_Call_Action<PX_Action::Clear_Drawing_Buffer>(*s.renderer, &s.rendition);
    EXPECT_EQ(count_lines(*s.renderer), 0);
    ASSERT_EQ(s.calls(PX_Action::Clear_Drawing_Buffer).size(), 1u);
    s.update();
    EXPECT_TRUE(s.calls(PX_Action::Draw_2D_Polyline).empty());
}

// ---- Range edits ----

struct Gap {
    double s, e;
};

std::vector<Gap> gaps_of(EdgeCull_Line const& l)
{
    std::vector<Gap> out;
    for (EdgeCull_Fragment const* f = l.fragments; f != nullptr; f = f->next)
        out.push_back({f->start, f->end});
    return out;
}

TEST(EdgeCullLine, TrimMiddleKeepsGapsSortedDisjointAndMerged)
{
    Stack s;
    s.polyline({{0, 0, 0}, {100, 0, 0}});  // tolerance 1e-4
    EdgeCull_Line& l = *s.renderer->lines;
    struct Step {
        double s, e;
        std::vector<Gap> expected;
    } const steps[] = {
        {0.4, 0.5, {{0.4, 0.5}}},
        {0.40001, 0.40002, {{0.4, 0.5}}},                                // shorter than the tolerance
        {0.1, 0.2, {{0.1, 0.2}, {0.4, 0.5}}},                           // new first
        {0.7, 0.8, {{0.1, 0.2}, {0.4, 0.5}, {0.7, 0.8}}},               // new last
        {0.25, 0.3, {{0.1, 0.2}, {0.25, 0.3}, {0.4, 0.5}, {0.7, 0.8}}}, // between
        {0.15, 0.45, {{0.1, 0.5}, {0.7, 0.8}}},                         // swallows three
        {0.50005, 0.6, {{0.1, 0.6}, {0.7, 0.8}}},                       // within the tolerance: merged
        {0.9, 0.99995, {{0.1, 0.6}, {0.7, 0.8}}},                       // reaches the end: trims it
    };
    for (Step const& step : steps) {
        l.trim_middle(step.s, step.e);
        ASSERT_TRUE(l.is_valid());
        auto const got = gaps_of(l);
        ASSERT_EQ(got.size(), step.expected.size()) << step.s;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].s, step.expected[i].s) << step.s;
            EXPECT_DOUBLE_EQ(got[i].e, step.expected[i].e) << step.s;
        }
    }
    EXPECT_DOUBLE_EQ(l.a1, 0.9);
    EXPECT_FLOAT_EQ(l.x_max, 90);
    l.trim_start(0.65);  // swallows the first gap
    EXPECT_DOUBLE_EQ(l.a0, 0.65);
    ASSERT_EQ(gaps_of(l).size(), 1u);
    l.trim_start(0.75);  // inside the gap: the range starts at its end
    EXPECT_DOUBLE_EQ(l.a0, 0.8);
    EXPECT_TRUE(l.fragments == nullptr);
    l.trim_end(0.80001);
    EXPECT_TRUE(l.invisible());
    EXPECT_TRUE(l.is_valid());
}

// ---- Quadtree ----

TEST(EdgeCullQuadtree, InsertionPlacesStraddlersHighAndKeepsListsSorted)
{
    Stack s;
    PX_Rendition const& rendition = s.rendition;
    EdgeCull_TNode root(0, 100, 0, 100, nullptr);
    EdgeCull_Triangle* head = nullptr;
    auto add = [&](PX_Point a, PX_Point b, PX_Point c) {
        auto* t = new EdgeCull_Triangle(nullptr, &rendition, head, 0, a, b, c, PX_RGB32());
        auto* link = new EdgeCull_TLink(t);
        insert_in_qtree(link, &root);
        return link;
    };
    // Straddles the widened centre lines: stays at the root.
    EdgeCull_TLink* centre = add({40, 40, 1}, {60, 40, 1}, {40, 60, 1});
    EXPECT_EQ(root.links, centre);
    // Inside the overlap band (x from 42.5 to 57.5): goes to the high side.
    EdgeCull_TLink* band = add({45, 45, 2}, {55, 45, 2}, {45, 55, 2});
    ASSERT_NE(root.first_child, nullptr);
    bool in_first_child_subtree = false;
    for (EdgeCull_TNode* n = root.first_child; n != nullptr && n != root.first_child->next;
         n = n->first_child != nullptr ? n->first_child : n->next)
        for (EdgeCull_TLink* l = n->links; l != nullptr; l = l->next)
            in_first_child_subtree |= l == band;
    EXPECT_TRUE(in_first_child_subtree);
    // A tiny triangle descends at most six levels.
    EdgeCull_TLink* tiny = add({99, 99, 3}, {99.01f, 99, 3}, {99, 99.01f, 3});
    int depth = 0;
    EdgeCull_TNode* node = root.first_child;
    while (node != nullptr && node->links->triangle == nullptr) {
        node = node->first_child;
        ++depth;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->links, tiny);
    EXPECT_EQ(depth, 5);  // the sixth level below the root
    // Equal z_min: the newest first.
    EdgeCull_TLink* second = add({40, 40, 1}, {60, 40, 1}, {40, 60, 1});
    EXPECT_EQ(root.links, second);
    EXPECT_TRUE(root.sorted());
    // Searches outside the root's box find nothing.
    root.reset_cursor();
    EXPECT_EQ(root.find_next(200, 300, 200, 300, 0, 1e9f), nullptr);
    root.reset_cursor();
    EXPECT_EQ(root.find_next(200, 300, 200, 300, 1e9f), nullptr);
    // A point on a box border is found.
    root.reset_cursor();
    EdgeCull_TNode* hit = root.find_next(60, 40, 10);
    ASSERT_NE(hit, nullptr);
    std::vector<EdgeCull_TNode*> children;
    for (EdgeCull_TNode* c = root.first_child; c != nullptr && c->parent == &root; c = c->next)
        children.push_back(c);
    for (EdgeCull_TNode* c : children)
        free_qtree(c);
    root.first_child = nullptr;
    delete_chain(head);
}

TEST(EdgeCullQuadtree, SearchesEqualBruteForceFiltering)
{
    std::mt19937 rng(7);
    Stack s;
    PX_Rendition const& rendition = s.rendition;
    EdgeCull_Triangle* head = nullptr;
    std::vector<EdgeCull_TLink> boxes;
    EdgeCull_TNode* root = new EdgeCull_TNode(0, 1120, 0, 1120, nullptr);
    std::uniform_real_distribution<float> pos(0, 1000), size(1, 120), depth(0, 100);
    for (int i = 0; i < 600; ++i) {
        float const x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), z = depth(rng);
        auto* t = new EdgeCull_Triangle(nullptr, &rendition, head, i, PX_Point{x, y, z}, PX_Point{x + w, y, z + 1},
                                        PX_Point{x, y + h, z + 2}, PX_RGB32());
        boxes.emplace_back(t);
        insert_in_qtree(new EdgeCull_TLink(t), root);
    }
    for (int q = 0; q < 200; ++q) {
        float const x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), z0 = depth(rng), z1 = z0 + 10;
        std::set<int> expected_range, expected_depth, expected_point, got_range, got_depth, got_point;
        for (auto const& b : boxes) {
            bool const overlap = x <= b.x_max && y <= b.y_max && b.x_min <= x + w && b.y_min <= y + h;
            if (overlap && b.z_min < z1 && b.z_max >= z0)
                expected_range.insert(b.triangle->id);
            if (overlap && b.z_min < z1)
                expected_depth.insert(b.triangle->id);
            if (b.x_min <= x && x <= b.x_max && b.y_min <= y && y <= b.y_max && b.z_min < z1)
                expected_point.insert(b.triangle->id);
        }
        root->reset_cursor();
        for (EdgeCull_TNode* n = root->find_next(x, x + w, y, y + h, z0, z1); n != nullptr;
             n = n->find_next(x, x + w, y, y + h, z0, z1)) {
            got_range.insert(n->cursor->triangle->id);
            n->cursor = n->cursor->next;
        }
        root->reset_cursor();
        for (EdgeCull_TNode* n = root->find_next(x, x + w, y, y + h, z1); n != nullptr;
             n = n->find_next(x, x + w, y, y + h, z1)) {
            got_depth.insert(n->cursor->triangle->id);
            n->cursor = n->cursor->next;
        }
        root->reset_cursor();
        for (EdgeCull_TNode* n = root->find_next(x, y, z1); n != nullptr; n = n->find_next(x, y, z1)) {
            got_point.insert(n->cursor->triangle->id);
            n->cursor = n->cursor->next;
        }
        EXPECT_EQ(got_range, expected_range);
        EXPECT_EQ(got_depth, expected_depth);
        EXPECT_EQ(got_point, expected_point);
    }
    for (EdgeCull_TNode const* n = root; n != nullptr; n = n->first_child != nullptr ? n->first_child : n->next)
        EXPECT_TRUE(n->sorted());
    free_qtree(root);
    delete_chain(head);
}

}  // namespace

namespace {

TEST(EdgeCullBundle, ExportsTheHandleFormOfPVRenderer)
{
    auto const entry = reinterpret_cast<PX_Renderer_Handle_Entry>(
        PV_Load_Dynamic_Routine(L"edgecull14.bundle", L"PV_Renderer", nullptr, nullptr));
    ASSERT_NE(entry, nullptr);
    auto below = cgtest::Recording_Renderer::make(16, 16, {});
    PX_Pointer<PX_Renderer_Data> renderer(entry(PX_Renderer(below.get())));
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->establish_all(), 0);
    EXPECT_NE(renderer->own_option_table().find(PX_String(L"Halo Gap")), nullptr);
    EXPECT_EQ(entry(PX_Renderer()), nullptr);
}

}  // namespace
