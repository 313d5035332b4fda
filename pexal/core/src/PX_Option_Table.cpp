#include "pexal/PX_Option_Table.h"

#include "win32emu/win32emu.h"

#include <cwchar>
#include <memory>

PX_Option_Table::PX_Option_Table() : m_options(true) {}

PX_Option_Table::PX_Option_Table(PX_Option_Table const& other) : PX_Counted(other), m_options(true)
{
    for (PX_Option* option = other.first(); option != nullptr; option = other.next())
        add(*option);
}

PX_Option_Table::~PX_Option_Table() = default;  // the owning list deletes the options

PX_Option_Table* PX_Option_Table::copy() const
{
    return new PX_Option_Table(*this);
}

PX_Option* PX_Option_Table::add(PX_Option const& option)
{
    auto fresh = std::make_unique<PX_Option>(option);
    m_options.append(fresh.get());
    return fresh.release();
}

PX_Option* PX_Option_Table::first() const
{
    return m_options.first();
}

PX_Option* PX_Option_Table::next() const
{
    return m_options.next();
}

PX_Option* PX_Option_Table::find_component(wchar_t const* name) const
{
    // Walk from the head; the cursor ends on the option found, or at the end.
    for (PX_Option* option = m_options.first(); option != nullptr; option = m_options.next()) {
        PX_String const& option_name = option->name();
        if (option_name.length() > 0 && std::wcscmp(option_name.text(), name) == 0)
            return option;
    }
    return nullptr;
}

PX_Option* PX_Option_Table::find(PX_String const& key) const
{
    if (key.length() <= 0)
        return nullptr;
    // Scratch copy of the key: a fixed buffer for short keys, the heap otherwise.
    wchar_t fixed[256];
    std::unique_ptr<wchar_t[]> heap;
    wchar_t* scratch = fixed;
    unsigned long size = 256;
    if (key.length() >= 256) {
        size = static_cast<unsigned long>(key.length()) + 1;
        heap.reset(new wchar_t[size]);
        scratch = heap.get();
    }
    wcscpy_s(scratch, size, key.text());

    // The first separator after the first character splits off the rest of the path.
    wchar_t const* rest = L"";
    for (wchar_t* p = scratch + 1; *p != L'\0'; ++p) {
        if (*p == L'/' || *p == L'\\') {
            *p = L'\0';
            rest = p + 1;
            break;
        }
    }

    PX_Option* const option = find_component(scratch);
    if (option == nullptr)
        return nullptr;
    if (option->type() != PX_Option_Enum::Aggregate)
        return option;
    PX_Aggregate_Option const* aggregate = option->value().aggregates();
    if (aggregate == nullptr || aggregate->table() == nullptr)
        return nullptr;
    return aggregate->table()->find(PX_String(rest));
}

void PX_Option_Table::unset()
{
    for (PX_Option* option = first(); option != nullptr; option = next())
        option->unset();
}

void PX_Option_Table::set(PX_Option_Table const& other)
{
    if (&other == this)
        return;  // every set option already holds its own value
    for (PX_Option* source = other.first(); source != nullptr; source = other.next()) {
        if (!source->is_set())
            continue;
        PX_Option* const target = find(source->name());
        if (target != nullptr) {
            target->set(source->value());
        } else {
            PX_Option* const added = add(PX_Option(source->definition(), source->value()));
            added->set(source->value());
        }
    }
}

void PX_Option_Table::inherit(PX_Option_Table const& other)
{
    if (&other == this)
        return;  // nothing to take from itself
    for (PX_Option* source = other.first(); source != nullptr; source = other.next()) {
        if (!source->is_global())
            continue;
        PX_Option* const target = find(source->name());
        if (target == nullptr)
            add(PX_Option(source->definition(), source->value()));
        else
            target->inherit(source->value());
    }
}
