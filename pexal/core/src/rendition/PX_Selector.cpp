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

template <int Slot, class F = typename PX_Action_Function<Slot>::type>
struct Nothing;
template <int Slot, class... A>
struct Nothing<Slot, void (*)(A...)> {
    static void call(A...) {}
};

template <int... Slots>
void wrap(PX_Selector_Data& s, std::integer_sequence<int, Slots...>)
{
    (s.set_action<Slots>(&Wrap<Slots>::call), ...);
}

// Four forwarding slots starting at First, to the four slots starting at Target.
template <int First, int Target>
void forward_group(PX_Selector_Data& s)
{
    s.set_action<First>(&Forward<First, Target>::call);
    s.set_action<First + 1>(&Forward<First + 1, Target + 1>::call);
    s.set_action<First + 2>(&Forward<First + 2, Target + 2>::call);
    s.set_action<First + 3>(&Forward<First + 3, Target + 3>::call);
}

}  // namespace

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
    wrap(*this, std::integer_sequence<int, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 35, 36, 37, 38, 60, 61, 62, 63, 72,
                                      73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92,
                                      93, 94, 95, 96, 97, 100, 101, 104, 105>());
    forward_group<15, 10>(*this);
    forward_group<20, 10>(*this);
    forward_group<25, 10>(*this);
    forward_group<30, 10>(*this);
    forward_group<40, 35>(*this);
    forward_group<45, 35>(*this);
    forward_group<50, 35>(*this);
    forward_group<55, 35>(*this);
    forward_group<64, 60>(*this);
    forward_group<68, 60>(*this);
    set_action<106>(&Nothing<106>::call);
    set_action<107>(&Nothing<107>::call);
    set_action<108>(&Nothing<108>::call);
    set_action<109>(&Nothing<109>::call);
    set_action<114>(&Nothing<114>::call);
    set_action<115>(&Nothing<115>::call);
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
