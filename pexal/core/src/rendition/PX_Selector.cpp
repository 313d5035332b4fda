#include "pexal/PX_Selector.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"

#include <algorithm>
#include <iterator>
#include <limits>

// ---- Items ------------------------------------------------------------------

PX_Selector_Item::PX_Selector_Item(int count, void const* const* source, int ordinal, float p)
    : keys(nullptr), key_count(count > 0 ? count : 0), primitive_ordinal(ordinal), proximity(p)
{
    if (key_count > 0) {
        keys = new void const*[static_cast<size_t>(key_count)];
        for (int i = 0; i < key_count; ++i)
            keys[i] = source != nullptr ? source[i] : nullptr;
    }
}

PX_Selector_Item::PX_Selector_Item(PX_Selector_Item const& other)
    : PX_Selector_Item(other.key_count, other.keys, other.primitive_ordinal, other.proximity)
{
}

PX_Selector_Item& PX_Selector_Item::operator=(PX_Selector_Item const& other)
{
    if (this == &other)
        return *this;
    if (key_count != other.key_count) {
        void const** const fresh = other.key_count > 0 ? new void const*[static_cast<size_t>(other.key_count)] : nullptr;
        delete[] keys;
        keys = fresh;
    }
    key_count = other.key_count;
    primitive_ordinal = other.primitive_ordinal;
    proximity = other.proximity;
    for (int i = 0; i < key_count; ++i)
        keys[i] = other.keys[i];
    return *this;
}

PX_Selector_Item::~PX_Selector_Item() { delete[] keys; }

// ---- Options ----------------------------------------------------------------

PX_Selector_Options::PX_Selector_Options(PX_Option_Table& table)
{
    table.add(PX_Option(PX_String(L"Is Selector"), PX_Option_Enum::Local, true));
}

// ---- Selector actions -------------------------------------------------------

namespace {

PX_Selector_Data* selector_of(PX_Renderer_Data const* owner)
{
    return static_cast<PX_Selector_Data*>(const_cast<PX_Renderer_Data*>(owner));
}

// The standard routine of each slot that has one.
template <int Slot>
struct Standard;
#define PX_SELECTOR_STANDARD_STD(slot, standard) \
    template <>                                  \
    struct Standard<slot> {                      \
        static constexpr auto routine = &standard; \
    };
#define PX_SELECTOR_STANDARD_NOFN(slot, standard)
#define PX_SELECTOR_STANDARD_NONE(slot, standard)
#define PX_SELECTOR_STANDARD_FRAME(slot, standard)
#define PX_SELECTOR_STANDARD(slot, name, kind, standard, params) PX_SELECTOR_STANDARD_##kind(slot, standard)
PX_ACTION_LIST(PX_SELECTOR_STANDARD)
#undef PX_SELECTOR_STANDARD
#undef PX_SELECTOR_STANDARD_STD
#undef PX_SELECTOR_STANDARD_NOFN
#undef PX_SELECTOR_STANDARD_NONE
#undef PX_SELECTOR_STANDARD_FRAME

// Leaves the primitive also when the standard routine throws (without recording).
class Primitive_Scope {
public:
    explicit Primitive_Scope(PX_Selector_Data* s) : m_selector(s), m_done(false) { s->begin_primitive(); }
    void finish()
    {
        m_done = true;
        m_selector->end_primitive();
    }
    ~Primitive_Scope()
    {
        if (!m_done)
            m_selector->end_primitive_quietly();
    }

private:
    PX_Selector_Data* m_selector;
    bool m_done;
};

// Wrapping form: the primitive is broken down by the slot's standard routine
// through the selector's own entries; the outermost action records the item.
template <int Slot, class F = typename PX_Action_Function<Slot>::type>
struct Wrap;
template <int Slot, class... A>
struct Wrap<Slot, void (*)(PX_Renderer_Data const*, A...)> {
    static void call(PX_Renderer_Data const* owner, A... args)
    {
        Primitive_Scope scope(selector_of(owner));
        Standard<Slot>::routine(owner, args...);
        scope.finish();
    }
};

// Forwarding form: the plain action of the same coordinate form, through the
// selector's own table, with the geometry only.
template <int Slot, int Target, class F = typename PX_Action_Function<Slot>::type>
struct Forward;
template <int Slot, int Target, class P, class... Rest>
struct Forward<Slot, Target, void (*)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*, Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count, P const* points,
                     Rest...)
    {
        PV_Call_Action<Target>(*owner, rendition, count, points);
    }
};

}  // namespace

// ---- The named selector actions ------------------------------------------

// Names the parameters of a parameter list, (T0, T1, ...) -> (T0 a0, T1 a1, ...),
// and lists the names, (T0, T1, ...) -> (a0, a1, ...).
#define PX_SELECTOR_COUNT(...) PX_SELECTOR_COUNT_(__VA_ARGS__, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define PX_SELECTOR_COUNT_(t1, t2, t3, t4, t5, t6, t7, t8, t9, n, ...) n
#define PX_SELECTOR_JOIN(a, b) PX_SELECTOR_JOIN_(a, b)
#define PX_SELECTOR_JOIN_(a, b) a##b
#define PX_SELECTOR_NAMED(...) (PX_SELECTOR_JOIN(PX_SELECTOR_NAMED_, PX_SELECTOR_COUNT(__VA_ARGS__))(__VA_ARGS__))
#define PX_SELECTOR_NAMES(...) (PX_SELECTOR_JOIN(PX_SELECTOR_NAMES_, PX_SELECTOR_COUNT(__VA_ARGS__)))
#define PX_SELECTOR_NAMED_2(t0, t1) t0 a0, t1 a1
#define PX_SELECTOR_NAMED_3(t0, t1, t2) PX_SELECTOR_NAMED_2(t0, t1), t2 a2
#define PX_SELECTOR_NAMED_4(t0, t1, t2, t3) PX_SELECTOR_NAMED_3(t0, t1, t2), t3 a3
#define PX_SELECTOR_NAMED_5(t0, t1, t2, t3, t4) PX_SELECTOR_NAMED_4(t0, t1, t2, t3), t4 a4
#define PX_SELECTOR_NAMED_6(t0, t1, t2, t3, t4, t5) PX_SELECTOR_NAMED_5(t0, t1, t2, t3, t4), t5 a5
#define PX_SELECTOR_NAMED_7(t0, t1, t2, t3, t4, t5, t6) PX_SELECTOR_NAMED_6(t0, t1, t2, t3, t4, t5), t6 a6
#define PX_SELECTOR_NAMED_8(t0, t1, t2, t3, t4, t5, t6, t7) PX_SELECTOR_NAMED_7(t0, t1, t2, t3, t4, t5, t6), t7 a7
#define PX_SELECTOR_NAMED_9(t0, t1, t2, t3, t4, t5, t6, t7, t8) PX_SELECTOR_NAMED_8(t0, t1, t2, t3, t4, t5, t6, t7), t8 a8
#define PX_SELECTOR_NAMES_2 a0, a1
#define PX_SELECTOR_NAMES_3 PX_SELECTOR_NAMES_2, a2
#define PX_SELECTOR_NAMES_4 PX_SELECTOR_NAMES_3, a3
#define PX_SELECTOR_NAMES_5 PX_SELECTOR_NAMES_4, a4
#define PX_SELECTOR_NAMES_6 PX_SELECTOR_NAMES_5, a5
#define PX_SELECTOR_NAMES_7 PX_SELECTOR_NAMES_6, a6
#define PX_SELECTOR_NAMES_8 PX_SELECTOR_NAMES_7, a7
#define PX_SELECTOR_NAMES_9 PX_SELECTOR_NAMES_8, a8

#define PX_SELECTOR_DEFINE_WRAP(slot, name, params) \
    void name PX_SELECTOR_NAMED params { Wrap<slot>::call PX_SELECTOR_NAMES params; }
#define PX_SELECTOR_DEFINE_FORWARD(slot, name, target, params) \
    void name PX_SELECTOR_NAMED params { Forward<slot, target>::call PX_SELECTOR_NAMES params; }
PX_SELECTOR_ACTION_LIST(PX_SELECTOR_DEFINE_WRAP, PX_SELECTOR_DEFINE_FORWARD)
#undef PX_SELECTOR_DEFINE_WRAP
#undef PX_SELECTOR_DEFINE_FORWARD
#undef PX_SELECTOR_COUNT
#undef PX_SELECTOR_COUNT_
#undef PX_SELECTOR_JOIN
#undef PX_SELECTOR_JOIN_
#undef PX_SELECTOR_NAMED
#undef PX_SELECTOR_NAMES
#undef PX_SELECTOR_NAMED_2
#undef PX_SELECTOR_NAMED_3
#undef PX_SELECTOR_NAMED_4
#undef PX_SELECTOR_NAMED_5
#undef PX_SELECTOR_NAMED_6
#undef PX_SELECTOR_NAMED_7
#undef PX_SELECTOR_NAMED_8
#undef PX_SELECTOR_NAMED_9
#undef PX_SELECTOR_NAMES_2
#undef PX_SELECTOR_NAMES_3
#undef PX_SELECTOR_NAMES_4
#undef PX_SELECTOR_NAMES_5
#undef PX_SELECTOR_NAMES_6
#undef PX_SELECTOR_NAMES_7
#undef PX_SELECTOR_NAMES_8
#undef PX_SELECTOR_NAMES_9

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned short const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned short const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned long const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned long const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*) {}

// ---- The selector -----------------------------------------------------------

PX_Selector_Data::PX_Selector_Data()
    : PX_Device_Data(),
      m_keys(16),
      m_key_depth(0),
      m_primitive_ordinal(0),
      m_item_count(0),
      m_nesting_depth(0),
      m_items(),
      m_own_selector_options(own_option_table()),
      m_current_selector_options(current_option_table())
{
    m_keys[0] = nullptr;
    set_selector_actions();
}

PX_Selector_Data::~PX_Selector_Data() { clear_items(); }

void PX_Selector_Data::set_selector_actions()
{
#define PX_SELECTOR_INSTALL_WRAP(slot, name, params) set_action<slot>(&name);
#define PX_SELECTOR_INSTALL_FORWARD(slot, name, target, params) set_action<slot>(&name);
    PX_SELECTOR_ACTION_LIST(PX_SELECTOR_INSTALL_WRAP, PX_SELECTOR_INSTALL_FORWARD)
#undef PX_SELECTOR_INSTALL_WRAP
#undef PX_SELECTOR_INSTALL_FORWARD
    set_action<106>(&null_function);
    set_action<107>(&null_function);
    set_action<108>(&null_function);
    set_action<109>(&null_function);
    set_action<114>(&null_function);
    set_action<115>(&null_function);
}

void PX_Selector_Data::set_selection_key(void const* key, int level)
{
    if (level < 0)
        return;
    m_keys[level] = key;
    if (m_key_depth < level)
        m_key_depth = level;
    m_primitive_ordinal = 0;
}

bool PX_Selector_Data::keys_match(PX_Selector_Item const& item) const
{
    if (item.key_count != m_key_depth + 1)
        return false;
    for (int level = m_key_depth; level >= 0; --level)
        if (item.keys[level] != m_keys[level])
            return false;
    return true;
}

void PX_Selector_Data::add_selection_item()
{
    if (!hit)
        return;
    if (!partial_allowed && missed)
        return;
    // A NaN proximity has no place in the order: it goes after every item.
    bool const unordered = proximity != proximity;
    float const key = unordered ? std::numeric_limits<float>::infinity() : proximity;
    if (nearest_only) {
        // A nearer or equal hit of this key path already recorded wins. The walk
        // covers the nearer items and the first one not nearer.
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            PX_Selector_Item const& item = it->second;
            if (keys_match(item) && !(item.proximity > proximity))
                return;
            if (item.proximity >= proximity)
                break;
        }
    }
    auto const place = unordered ? m_items.end() : m_items.lower_bound(key);
    auto const added = m_items.emplace_hint(
        place, key, PX_Selector_Item(m_key_depth + 1, m_keys.elements(), m_primitive_ordinal, proximity));
    ++m_item_count;
    if (nearest_only) {
        for (auto it = std::next(added); it != m_items.end(); ++it) {
            if (keys_match(it->second)) {
                m_items.erase(it);
                --m_item_count;
                break;
            }
        }
    }
}

bool PX_Selector_Data::show_next_selection_item(PX_Selector_Item* item)
{
    if (m_items.empty() || item == nullptr)
        return false;
    auto const first = m_items.begin();
    *item = first->second;
    m_items.erase(first);
    --m_item_count;
    return true;
}

void PX_Selector_Data::clear_items()
{
    m_items.clear();
    m_item_count = 0;
}

void PX_Selector_Data::begin_picture(PX_Document_Info*)
{
    clear_items();
    m_keys[0] = nullptr;
    m_key_depth = 0;
    m_item_count = 0;
}

void PX_Selector_Data::end_picture() {}
void PX_Selector_Data::update(PX_Int_Rectangle const&) {}
void PX_Selector_Data::load_palette() {}

void PX_Selector_Data::begin_primitive()
{
    if (m_nesting_depth++ == 0) {
        ++m_primitive_ordinal;
        hit = false;
        missed = false;
    }
}

void PX_Selector_Data::end_primitive()
{
    if (m_nesting_depth > 0 && --m_nesting_depth == 0)
        add_selection_item();
}

void PX_Selector_Data::end_primitive_quietly()
{
    if (m_nesting_depth > 0)
        --m_nesting_depth;
}
