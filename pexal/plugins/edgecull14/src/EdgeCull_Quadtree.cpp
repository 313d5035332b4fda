// The hidden-line renderer's triangle quadtree: nodes split on demand with
// children overlapping around the parent's centre lines, per-node link lists
// sorted by nearest depth, and three resumable preorder searches.
#include "edgecull14/EdgeCull_Records.h"

#include "plugins/Chain.h"

#include <algorithm>

namespace {

constexpr float Sentinel_Z = 1e28f;
constexpr int Max_Depth = 6;

bool boxes_overlap(float ax0, float ax1, float ay0, float ay1, float bx0, float bx1, float by0, float by1)
{
    return bx0 <= ax1 && by0 <= ay1 && ax0 <= bx1 && ay0 <= by1;
}

// One search: a query box, the far limit of the scan and the extra depth test.
struct Query {
    float x0, x1, y0, y1;
    float far_limit;
    float near_limit;  // link z_max >= near_limit (range form), else unused
    bool range;
    bool point;
};

EdgeCull_TNode* search(EdgeCull_TNode* node, Query const& q)
{
    bool first = true;
    while (node != nullptr) {
        bool const overlaps =
            (first && q.point) || boxes_overlap(node->x_min, node->x_max, node->y_min, node->y_max, q.x0, q.x1, q.y0, q.y1);
        if (overlaps) {
            for (EdgeCull_TLink* l = first ? node->cursor : node->links; l->triangle != nullptr && l->z_min < q.far_limit;
                 l = l->next) {
                if (!boxes_overlap(l->x_min, l->x_max, l->y_min, l->y_max, q.x0, q.x1, q.y0, q.y1))
                    continue;
                if (q.range && !(l->z_max >= q.near_limit))
                    continue;
                node->cursor = l;
                return node;
            }
            first = false;
            if (node->first_child != nullptr) {
                node = node->first_child;
                continue;
            }
        }
        first = false;
        node = node->next;
    }
    return nullptr;
}

}  // namespace

EdgeCull_TLink::EdgeCull_TLink()
    : x_min(0), x_max(0), y_min(0), y_max(0), z_min(Sentinel_Z), z_max(Sentinel_Z), triangle(nullptr), next(nullptr)
{
}

EdgeCull_TLink::EdgeCull_TLink(EdgeCull_Triangle* t)
    : x_min(std::min({t->p0.x, t->p1.x, t->p2.x})),
      x_max(std::max({t->p0.x, t->p1.x, t->p2.x})),
      y_min(std::min({t->p0.y, t->p1.y, t->p2.y})),
      y_max(std::max({t->p0.y, t->p1.y, t->p2.y})),
      z_min(std::min({t->p0.z, t->p1.z, t->p2.z})),
      z_max(std::max({t->p0.z, t->p1.z, t->p2.z})),
      triangle(t),
      next(nullptr)
{
}

EdgeCull_TNode::EdgeCull_TNode(float x0, float x1, float y0, float y1, EdgeCull_TNode* parent_node)
    : cx((x0 + x1) / 2), cy((y0 + y1) / 2), x_min(x0), x_max(x1), y_min(y0), y_max(y1), parent(parent_node),
      links(new EdgeCull_TLink()), cursor(links)
{
}

EdgeCull_TNode::~EdgeCull_TNode()
{
    delete_chain(links);
}

void EdgeCull_TNode::split(EdgeCull_TNode*, float mx, float my)
{
    if (first_child != nullptr)
        return;
    EdgeCull_TNode* const c1 = new EdgeCull_TNode(cx - mx, x_max, cy - my, y_max, this);
    EdgeCull_TNode* const c2 = new EdgeCull_TNode(cx - mx, x_max, y_min, cy + my, this);
    EdgeCull_TNode* const c3 = new EdgeCull_TNode(x_min, cx + mx, y_min, cy + my, this);
    EdgeCull_TNode* const c4 = new EdgeCull_TNode(x_min, cx + mx, cy - my, y_max, this);
    first_child = c1;
    c1->next = c2;
    c2->next = c3;
    c3->next = c4;
    c4->next = next;
}

void EdgeCull_TNode::append_link(EdgeCull_TLink* link)
{
    EdgeCull_TLink** at = &links;
    while ((*at)->triangle != nullptr && (*at)->z_min < link->z_min)
        at = &(*at)->next;
    link->next = *at;
    *at = link;
    cursor = links;
}

bool EdgeCull_TNode::sorted() const
{
    EdgeCull_TLink const* l = links;
    while (l->triangle != nullptr) {
        if (l->next == nullptr || l->next->z_min < l->z_min)
            return false;
        l = l->next;
    }
    return l->z_min == Sentinel_Z && l->next == nullptr;
}

EdgeCull_TNode* EdgeCull_TNode::find_next(float qx0, float qx1, float qy0, float qy1, float zq_min, float zq_max)
{
    return search(this, Query{qx0, qx1, qy0, qy1, zq_max, zq_min, true, false});
}

EdgeCull_TNode* EdgeCull_TNode::find_next(float qx0, float qx1, float qy0, float qy1, float z)
{
    return search(this, Query{qx0, qx1, qy0, qy1, z, 0, false, false});
}

EdgeCull_TNode* EdgeCull_TNode::find_next(float x, float y, float z)
{
    return search(this, Query{x, x, y, y, z, 0, false, true});
}

void insert_in_qtree(EdgeCull_TLink* link, EdgeCull_TNode* root)
{
    float mx = 0.075f * (root->x_max - root->x_min);
    float my = 0.075f * (root->y_max - root->y_min);
    EdgeCull_TNode* node = root;
    for (int level = 0; level < Max_Depth; ++level) {
        int child;  // 1 to 4 in the order of split
        if (link->x_min > node->cx - mx) {
            if (link->y_min > node->cy - my)
                child = 1;
            else if (link->y_max <= node->cy + my)
                child = 2;
            else
                break;
        } else if (link->x_max <= node->cx + mx) {
            if (link->y_min > node->cy - my)
                child = 4;
            else if (link->y_max <= node->cy + my)
                child = 3;
            else
                break;
        } else {
            break;
        }
        if (node->first_child == nullptr)
            node->split(root, mx, my);
        EdgeCull_TNode* c = node->first_child;
        for (int i = 1; i < child; ++i)
            c = c->next;
        node = c;
        mx *= 0.575f;
        my *= 0.575f;
    }
    node->append_link(link);
}

void free_qtree(EdgeCull_TNode* root)
{
    if (root == nullptr)
        return;
    // Preorder through first_child and next; the walk leaves the root's subtree
    // when it reaches the root's own next (null for a whole tree).
    EdgeCull_TNode* const stop = root->next;
    EdgeCull_TNode* node = root;
    while (node != nullptr && node != stop) {
        EdgeCull_TNode* const following = node->first_child != nullptr ? node->first_child : node->next;
        delete node;
        node = following;
    }
}
