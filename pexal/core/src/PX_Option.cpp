#include "pexal/PX_Option.h"

#include "pexal/PX_Option_Table.h"

#include <algorithm>
#include <cstring>

// ---- PX_Aggregate_Option ----

PX_Aggregate_Option::PX_Aggregate_Option() : m_table(new PX_Option_Table) {}
PX_Aggregate_Option::PX_Aggregate_Option(PX_Option_Table* table) : m_table(table) {}
PX_Aggregate_Option::PX_Aggregate_Option(PX_Aggregate_Option const& other) = default;
PX_Aggregate_Option& PX_Aggregate_Option::operator=(PX_Aggregate_Option const& other) = default;
PX_Aggregate_Option::~PX_Aggregate_Option() = default;

// ---- PX_Option_Value_Data ----

namespace {

template <class T>
T* make_array(int count, void const* source)
{
    T* const array = new T[static_cast<size_t>(count)]();
    if (source != nullptr) {
        T const* const from = static_cast<T const*>(source);
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memcpy(static_cast<void*>(array), from, sizeof(T) * static_cast<size_t>(count));
        } else {
            try {
                std::copy(from, from + count, array);
            } catch (...) {
                delete[] array;
                throw;
            }
        }
    }
    return array;
}

}  // namespace

PX_Option_Value_Data::PX_Option_Value_Data() : type(PX_Option_Enum::Empty), count(0), elements(nullptr) {}

PX_Option_Value_Data::PX_Option_Value_Data(PX_Option_Enum::Type t, int n)
    : type(t), count(n > 0 ? n : 0), elements(nullptr)
{
    new_value(nullptr);
}

PX_Option_Value_Data::PX_Option_Value_Data(PX_Option_Value_Data const& other)
    : PX_Counted(other), type(other.type), count(other.count), elements(nullptr)
{
    new_value(other.elements);
}

PX_Option_Value_Data::~PX_Option_Value_Data()
{
    delete_value();
}

PX_Option_Value_Data* PX_Option_Value_Data::copy() const
{
    return new PX_Option_Value_Data(*this);
}

void PX_Option_Value_Data::new_value(void const* source)
{
    delete_value();
    if (count < 1)
        return;  // nothing to store
    switch (type) {
    case PX_Option_Enum::Boolean: elements = make_array<bool>(count, source); break;
    case PX_Option_Enum::Integer: elements = make_array<int32_t>(count, source); break;
    case PX_Option_Enum::Float: elements = make_array<float>(count, source); break;
    case PX_Option_Enum::String: elements = make_array<PX_String>(count, source); break;
    case PX_Option_Enum::Palette: elements = make_array<PX_Palette>(count, source); break;
    case PX_Option_Enum::Contour_Set: elements = make_array<PX_Contour_Set>(count, source); break;
    case PX_Option_Enum::Pointer: elements = make_array<void const*>(count, source); break;
    case PX_Option_Enum::Aggregate: elements = make_array<PX_Aggregate_Option>(count, source); break;
    case PX_Option_Enum::Double: elements = make_array<double>(count, source); break;
    case PX_Option_Enum::Long_Long: elements = make_array<long long>(count, source); break;
    default: break;  // the empty type and unknown codes store nothing
    }
}

void PX_Option_Value_Data::delete_value()
{
    if (elements == nullptr)
        return;
    switch (type) {
    case PX_Option_Enum::Boolean: delete[] static_cast<bool*>(elements); break;
    case PX_Option_Enum::Integer: delete[] static_cast<int32_t*>(elements); break;
    case PX_Option_Enum::Float: delete[] static_cast<float*>(elements); break;
    case PX_Option_Enum::String: delete[] static_cast<PX_String*>(elements); break;
    case PX_Option_Enum::Palette: delete[] static_cast<PX_Palette*>(elements); break;
    case PX_Option_Enum::Contour_Set: delete[] static_cast<PX_Contour_Set*>(elements); break;
    case PX_Option_Enum::Pointer: delete[] static_cast<void const**>(elements); break;
    case PX_Option_Enum::Aggregate: delete[] static_cast<PX_Aggregate_Option*>(elements); break;
    case PX_Option_Enum::Double: delete[] static_cast<double*>(elements); break;
    case PX_Option_Enum::Long_Long: delete[] static_cast<long long*>(elements); break;
    default: break;
    }
    elements = nullptr;
}

// ---- PX_Option_Value ----

template <class T>
void PX_Option_Value::write(PX_Option_Enum::Type t, int i, T const& v)
{
    PX_Option_Value_Data* const d = m_data.writeable();
    if (d->type == t && i >= 0 && i < d->count)
        static_cast<T*>(d->elements)[i] = v;
}

PX_Option_Value::PX_Option_Value() : m_data(new PX_Option_Value_Data) {}

PX_Option_Value::PX_Option_Value(PX_Option_Enum::Type type, int count)
    : m_data(new PX_Option_Value_Data(type, count))
{
}

PX_Option_Value::PX_Option_Value(bool v) : PX_Option_Value(PX_Option_Enum::Boolean, 1)
{
    write(PX_Option_Enum::Boolean, 0, v);
}

PX_Option_Value::PX_Option_Value(int a) : PX_Option_Value(PX_Option_Enum::Integer, 1)
{
    write<int32_t>(PX_Option_Enum::Integer, 0, a);
}

PX_Option_Value::PX_Option_Value(int a, int b) : PX_Option_Value(PX_Option_Enum::Integer, 2)
{
    int i = 0;
    for (int v : {a, b})
        write<int32_t>(PX_Option_Enum::Integer, i++, v);
}

PX_Option_Value::PX_Option_Value(int a, int b, int c) : PX_Option_Value(PX_Option_Enum::Integer, 3)
{
    int i = 0;
    for (int v : {a, b, c})
        write<int32_t>(PX_Option_Enum::Integer, i++, v);
}

PX_Option_Value::PX_Option_Value(int a, int b, int c, int d) : PX_Option_Value(PX_Option_Enum::Integer, 4)
{
    int i = 0;
    for (int v : {a, b, c, d})
        write<int32_t>(PX_Option_Enum::Integer, i++, v);
}

PX_Option_Value::PX_Option_Value(int a, int b, int c, int d, int e, int f)
    : PX_Option_Value(PX_Option_Enum::Integer, 6)
{
    int i = 0;
    for (int v : {a, b, c, d, e, f})
        write<int32_t>(PX_Option_Enum::Integer, i++, v);
}

PX_Option_Value::PX_Option_Value(float a) : PX_Option_Value(PX_Option_Enum::Float, 1)
{
    write(PX_Option_Enum::Float, 0, a);
}

PX_Option_Value::PX_Option_Value(float a, float b) : PX_Option_Value(PX_Option_Enum::Float, 2)
{
    int i = 0;
    for (float v : {a, b})
        write(PX_Option_Enum::Float, i++, v);
}

PX_Option_Value::PX_Option_Value(float a, float b, float c) : PX_Option_Value(PX_Option_Enum::Float, 3)
{
    int i = 0;
    for (float v : {a, b, c})
        write(PX_Option_Enum::Float, i++, v);
}

PX_Option_Value::PX_Option_Value(float a, float b, float c, float d) : PX_Option_Value(PX_Option_Enum::Float, 4)
{
    int i = 0;
    for (float v : {a, b, c, d})
        write(PX_Option_Enum::Float, i++, v);
}

PX_Option_Value::PX_Option_Value(float a, float b, float c, float d, float e, float f)
    : PX_Option_Value(PX_Option_Enum::Float, 6)
{
    int i = 0;
    for (float v : {a, b, c, d, e, f})
        write(PX_Option_Enum::Float, i++, v);
}

PX_Option_Value::PX_Option_Value(PX_String const& s) : PX_Option_Value(PX_Option_Enum::String, 1)
{
    write(PX_Option_Enum::String, 0, s);
}

PX_Option_Value::PX_Option_Value(wchar_t const* s) : PX_Option_Value(PX_String(s)) {}

PX_Option_Value::PX_Option_Value(PX_Palette const& p) : PX_Option_Value(PX_Option_Enum::Palette, 1)
{
    write(PX_Option_Enum::Palette, 0, p);
}

PX_Option_Value::PX_Option_Value(PX_Contour_Set const& c) : PX_Option_Value(PX_Option_Enum::Contour_Set, 1)
{
    write(PX_Option_Enum::Contour_Set, 0, c);
}

PX_Option_Value::PX_Option_Value(void const* a) : PX_Option_Value(PX_Option_Enum::Pointer, 1)
{
    write(PX_Option_Enum::Pointer, 0, a);
}

PX_Option_Value::PX_Option_Value(std::nullptr_t) : PX_Option_Value(static_cast<void const*>(nullptr)) {}

PX_Option_Value::PX_Option_Value(void const* a, void const* b) : PX_Option_Value(PX_Option_Enum::Pointer, 2)
{
    int i = 0;
    for (void const* v : {a, b})
        write(PX_Option_Enum::Pointer, i++, v);
}

PX_Option_Value::PX_Option_Value(void const* a, void const* b, void const* c)
    : PX_Option_Value(PX_Option_Enum::Pointer, 3)
{
    int i = 0;
    for (void const* v : {a, b, c})
        write(PX_Option_Enum::Pointer, i++, v);
}

PX_Option_Value::PX_Option_Value(void const* a, void const* b, void const* c, void const* d)
    : PX_Option_Value(PX_Option_Enum::Pointer, 4)
{
    int i = 0;
    for (void const* v : {a, b, c, d})
        write(PX_Option_Enum::Pointer, i++, v);
}

PX_Option_Value::PX_Option_Value(PX_Aggregate_Option const& a) : PX_Option_Value(PX_Option_Enum::Aggregate, 1)
{
    write(PX_Option_Enum::Aggregate, 0, a);
}

PX_Option_Value::PX_Option_Value(double a) : PX_Option_Value(PX_Option_Enum::Double, 1)
{
    write(PX_Option_Enum::Double, 0, a);
}

PX_Option_Value::PX_Option_Value(double a, double b) : PX_Option_Value(PX_Option_Enum::Double, 2)
{
    write(PX_Option_Enum::Double, 0, a);
    write(PX_Option_Enum::Double, 1, b);
}

PX_Option_Value::PX_Option_Value(long long a) : PX_Option_Value(PX_Option_Enum::Long_Long, 1)
{
    write(PX_Option_Enum::Long_Long, 0, a);
}

namespace {

PX_Aggregate_Option& aggregate_sentinel()
{
    static PX_Aggregate_Option sentinel;
    return sentinel;
}

}  // namespace

PX_Aggregate_Option const& PX_Option_Value::as_aggregate(int i) const
{
    PX_Option_Value_Data const* d = m_data.get();
    if (d->type != PX_Option_Enum::Aggregate || i < 0 || i >= d->count)
        return aggregate_sentinel();
    return static_cast<PX_Aggregate_Option const*>(d->elements)[i];
}

PX_Aggregate_Option& PX_Option_Value::as_aggregate(int i)
{
    PX_Option_Value_Data* d = m_data.get();
    if (d->type != PX_Option_Enum::Aggregate || i < 0 || i >= d->count)
        return aggregate_sentinel();
    return static_cast<PX_Aggregate_Option*>(d->elements)[i];
}

bool PX_Option_Value::set_as_aggregate(int i, PX_Aggregate_Option const& a)
{
    PX_Option_Value_Data const* d = m_data.get();
    if (d->type != PX_Option_Enum::Aggregate || i < 0 || i >= d->count)
        return false;
    write(PX_Option_Enum::Aggregate, i, a);
    return true;
}

// ---- definitions ----

PX_Option_Definition_Data::PX_Option_Definition_Data(PX_String const& n, PX_Option_Enum::Type t, int c,
                                                     PX_Option_Enum::Scope s)
    : name(n), type(t), count(c), scope(s)
{
}

PX_Option_Definition_Data::PX_Option_Definition_Data(PX_Option_Definition_Data const& other)
    : PX_Counted(other), name(other.name), type(other.type), count(other.count), scope(other.scope)
{
}

PX_Option_Definition_Data* PX_Option_Definition_Data::copy() const
{
    return new PX_Option_Definition_Data(*this);
}

PX_Option_Definition::PX_Option_Definition(PX_String const& name, PX_Option_Enum::Type type, int count,
                                           PX_Option_Enum::Scope scope)
    : m_data(new PX_Option_Definition_Data(name, type, count, scope))
{
}

// ---- PX_Option ----

PX_Option::PX_Option(PX_Option_Definition const& definition) : m_definition(definition), m_value(), m_set(false) {}

PX_Option::PX_Option(PX_Option_Definition const& definition, PX_Option_Value const& value)
    : m_definition(definition), m_value(value), m_set(false)
{
}

bool PX_Option::accepts(PX_Option_Value const& value) const
{
    if (value.type() == PX_Option_Enum::Empty)
        return true;
    return value.type() == m_definition.type() && value.count() == m_definition.count();
}

bool PX_Option::set(PX_Option_Value const& value)
{
    if (!accepts(value))
        return false;
    m_set = value.type() != PX_Option_Enum::Empty;
    m_value = value;
    return true;
}

bool PX_Option::inherit(PX_Option_Value const& value)
{
    if (m_set)
        return true;
    if (!accepts(value))
        return false;
    m_value = value;
    return true;
}
