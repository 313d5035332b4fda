#pragma once
// Roots of the library's object model: bodies with an atomic reference count and
// a serial id, the counted pointer inside every handle (copy on write), the
// device-private cached record, and the small containers the bodies use.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The process-wide serial counter (0 at load). Every new or changed body draws
// the value after an atomic increment, so the first id is 1.
extern std::atomic<uint32_t> PX_Serial_Counter;

inline uint32_t PV_Draw_Serial_Id() noexcept
{
    return PX_Serial_Counter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

// Root of the library's polymorphic classes.
class PX_Object {
public:
    PX_Object() = default;
    PX_Object(PX_Object const&) = default;
    PX_Object& operator=(PX_Object const&) = default;
    virtual ~PX_Object();
};

// Root of every shared body: reference count (0 for a new body; whoever keeps it
// takes the first reference) and serial id naming one state of the body.
class PX_Counted : public PX_Object {
public:
    PX_Counted() noexcept : m_reference_count(0), m_serial_id(PV_Draw_Serial_Id()) {}
    // A copy is a new body: count 0, a fresh serial id.
    PX_Counted(PX_Counted const&) noexcept : PX_Object(), m_reference_count(0), m_serial_id(PV_Draw_Serial_Id()) {}
    // Assigning a body's state never carries its count or id.
    PX_Counted& operator=(PX_Counted const&) noexcept { return *this; }
    ~PX_Counted() override;

    // A new heap-allocated copy of the body (count 0, fresh serial id).
    virtual PX_Counted* copy() const = 0;

    int32_t reference_count() const noexcept { return m_reference_count.load(std::memory_order_seq_cst); }
    uint32_t serial_id() const noexcept { return m_serial_id; }

    // Draws a new serial id: the body's state is about to change.
    void renew_serial_id() noexcept { m_serial_id = PV_Draw_Serial_Id(); }

    void add_reference() const noexcept { m_reference_count.fetch_add(1, std::memory_order_seq_cst); }
    // Drops one reference; deletes the body when it held the last one. Returns
    // true when the body was deleted.
    bool release_reference() const noexcept
    {
        if (m_reference_count.fetch_sub(1, std::memory_order_seq_cst) == 1) {
            delete this;
            return true;
        }
        return false;
    }

private:
    mutable std::atomic<int32_t> m_reference_count;
    uint32_t m_serial_id;
};

// Counted pointer to a body: the one field of every handle and of every body that
// holds another body. The number of such pointers is the body's reference count.
template <class T>
class PX_Pointer {
public:
    PX_Pointer() noexcept : m_body(nullptr) {}
    // Takes a reference on body (which may be a new body of count 0).
    explicit PX_Pointer(T* body) noexcept : m_body(body)
    {
        if (m_body != nullptr)
            m_body->add_reference();
    }
    PX_Pointer(PX_Pointer const& other) noexcept : m_body(other.m_body)
    {
        if (m_body != nullptr)
            m_body->add_reference();
    }
    PX_Pointer(PX_Pointer&& other) noexcept : m_body(other.m_body) { other.m_body = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    PX_Pointer(PX_Pointer<U> const& other) noexcept : m_body(other.get())
    {
        if (m_body != nullptr)
            m_body->add_reference();
    }
    ~PX_Pointer() { release(); }

    // Takes a reference on the source's body, releases the own one, then shares.
    PX_Pointer& operator=(PX_Pointer const& other) noexcept
    {
        if (other.m_body != nullptr)
            other.m_body->add_reference();
        T* const old = m_body;
        m_body = other.m_body;
        if (old != nullptr)
            old->release_reference();
        return *this;
    }
    PX_Pointer& operator=(PX_Pointer&& other) noexcept
    {
        if (this != &other) {
            T* const old = m_body;
            m_body = other.m_body;
            other.m_body = nullptr;
            if (old != nullptr)
                old->release_reference();
        }
        return *this;
    }
    // Shares body (taking a reference), releasing the own one.
    PX_Pointer& operator=(T* body) noexcept
    {
        if (body != nullptr)
            body->add_reference();
        T* const old = m_body;
        m_body = body;
        if (old != nullptr)
            old->release_reference();
        return *this;
    }

    // Releases the body (deleting it with its last reference) and clears the pointer.
    void release() noexcept
    {
        T* const old = m_body;
        m_body = nullptr;
        if (old != nullptr)
            old->release_reference();
    }

    T* get() const noexcept { return m_body; }
    T* operator->() const noexcept { return m_body; }
    T& operator*() const noexcept { return *m_body; }
    explicit operator bool() const noexcept { return m_body != nullptr; }
    bool operator==(PX_Pointer const& other) const noexcept { return m_body == other.m_body; }

    // The modify step, done before the body changes: a shared body (count above 1)
    // is replaced by its copy unless in_place is true; otherwise the body draws a
    // new serial id. Returns the body, now safe to change (null for an empty pointer).
    T* writeable(bool in_place = false)
    {
        if (m_body == nullptr)
            return nullptr;
        if (!in_place && m_body->reference_count() > 1) {
            T* const fresh = static_cast<T*>(m_body->copy());
            fresh->add_reference();
            T* const old = m_body;
            m_body = fresh;
            old->release_reference();
        } else {
            m_body->renew_serial_id();
        }
        return m_body;
    }

private:
    T* m_body;
};

// Device-private cache record hung on a body; the body owns and deletes it,
// copies of the body never carry it.
class PX_Cached_Data : public PX_Object {
public:
    ~PX_Cached_Data() override;
};

// Fixed-capacity array of default-constructed elements.
template <class T>
class PX_Array {
public:
    explicit PX_Array(int capacity = 0, bool deep = false)
        : m_elements(capacity > 0 ? new T[capacity]() : nullptr), m_capacity(capacity > 0 ? capacity : 0), m_deep(deep)
    {
    }
    PX_Array(PX_Array const& other)
        : m_elements(other.m_capacity > 0 ? new T[other.m_capacity]() : nullptr),
          m_capacity(other.m_capacity),
          m_deep(other.m_deep)
    {
        copy_elements(m_elements, other.m_elements, m_capacity);
    }
    PX_Array& operator=(PX_Array const& other)
    {
        if (this != &other) {
            T* const fresh = other.m_capacity > 0 ? new T[other.m_capacity]() : nullptr;
            copy_elements(fresh, other.m_elements, other.m_capacity);
            delete[] m_elements;
            m_elements = fresh;
            m_capacity = other.m_capacity;
            m_deep = other.m_deep;
        }
        return *this;
    }
    virtual ~PX_Array() { delete[] m_elements; }

    T& operator[](int i) { return m_elements[i]; }
    T const& operator[](int i) const { return m_elements[i]; }
    T* elements() { return m_elements; }
    T const* elements() const { return m_elements; }
    int capacity() const { return m_capacity; }
    bool deep_copy() const { return m_deep; }

    // Reallocates to count elements (count below 1: twice the capacity), keeping
    // the first min(old, new) elements when keep is true.
    void resize(int count, bool keep, bool deep)
    {
        if (count < 1)
            count = m_capacity > 0 ? m_capacity * 2 : 1;
        T* const fresh = new T[count]();
        if (keep && m_elements != nullptr) {
            int const n = std::min(m_capacity, count);
            if (deep)
                assign_elements(fresh, m_elements, n);
            else
                copy_elements(fresh, m_elements, n);
        }
        delete[] m_elements;
        m_elements = fresh;
        m_capacity = count;
    }

protected:
    // Bitwise copy where that is sound; element assignment for elements that own
    // memory or references (handles), whatever the deep flag says.
    static void copy_elements(T* to, T const* from, int n)
    {
        if (n <= 0 || from == nullptr)
            return;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memcpy(static_cast<void*>(to), static_cast<void const*>(from), sizeof(T) * static_cast<size_t>(n));
        else
            assign_elements(to, from, n);
    }
    static void assign_elements(T* to, T const* from, int n)
    {
        for (int i = 0; i < n; ++i)
            to[i] = from[i];
    }

    T* m_elements;
    int32_t m_capacity;
    bool m_deep;
};

// Array that grows when an element beyond its end is accessed.
template <class T>
class PX_Growable_Array : public PX_Array<T> {
public:
    explicit PX_Growable_Array(int capacity = 16, bool deep = false) : PX_Array<T>(capacity, deep) {}

    // Element i (i >= 0); beyond the capacity the array first grows to the larger
    // of twice the capacity and i + 16 rounded down to a multiple of 16.
    T& operator[](int i)
    {
        if (i >= this->m_capacity) {
            int const wanted = std::max(this->m_capacity * 2, (i + 16) & ~15);
            this->resize(wanted, true, this->m_deep);
        }
        return this->m_elements[i];
    }
    T const& operator[](int i) const { return this->m_elements[i]; }
};

// Stack over an array: capacity 16, deep copies, top index -1 when empty.
template <class T>
class PX_Stack : public PX_Array<T> {
public:
    PX_Stack() : PX_Array<T>(16, true), m_top(-1) {}

    void push(T const& value)
    {
        if (m_top + 1 >= this->m_capacity)
            this->resize(0, true, true);
        this->m_elements[++m_top] = value;
    }
    // Removes the top element (no effect on an empty stack).
    void pop()
    {
        if (m_top >= 0)
            this->m_elements[m_top--] = T();
    }
    T& top() { return this->m_elements[m_top]; }
    T const& top() const { return this->m_elements[m_top]; }
    bool empty() const { return m_top < 0; }
    int count() const { return m_top + 1; }
    int top_index() const { return m_top; }
    void clear()
    {
        while (m_top >= 0)
            pop();
    }

private:
    int32_t m_top;
};

// Singly linked list of raw pointers, appended at the tail, with one iteration
// cursor. When it owns its items, removing a node or clearing also deletes the item.
template <class T>
class PX_PtrList {
public:
    class Node : public PX_Object {
    public:
        explicit Node(T* item) : next(nullptr), item(item) {}
        Node* next;
        T* item;
    };

    explicit PX_PtrList(bool owns_items = false)
        : m_head(nullptr), m_tail(nullptr), m_owns(owns_items), m_cursor(&m_head)
    {
    }
    PX_PtrList(PX_PtrList const&) = delete;
    PX_PtrList& operator=(PX_PtrList const&) = delete;
    ~PX_PtrList() { clear(); }

    void append(T* item)
    {
        Node* const node = new Node(item);
        if (m_tail == nullptr)
            m_head = node;
        else
            m_tail->next = node;
        m_tail = node;
    }

    // Removes the first node holding item; true when one was found.
    bool remove(T const* item)
    {
        for (Node** link = &m_head; *link != nullptr; link = &(*link)->next) {
            Node* const node = *link;
            if (node->item != item)
                continue;
            if (m_cursor == &node->next)
                m_cursor = link;
            *link = node->next;
            if (m_tail == node)
                m_tail = (link == &m_head) ? nullptr : container_of_link(link);
            if (m_owns)
                delete node->item;
            delete node;
            return true;
        }
        return false;
    }

    void clear()
    {
        while (m_head != nullptr) {
            Node* const node = m_head;
            m_head = node->next;
            if (m_owns)
                delete node->item;
            delete node;
        }
        m_tail = nullptr;
        m_cursor = &m_head;
    }

    Node* head() const { return m_head; }
    Node* tail() const { return m_tail; }
    bool owns_items() const { return m_owns; }
    bool empty() const { return m_head == nullptr; }
    int count() const
    {
        int n = 0;
        for (Node* node = m_head; node != nullptr; node = node->next)
            ++n;
        return n;
    }

    // Iteration through the list's one cursor (moved by const walks as well).
    T* first() const
    {
        m_cursor = const_cast<Node**>(&m_head);
        return *m_cursor != nullptr ? (*m_cursor)->item : nullptr;
    }
    T* next() const
    {
        if (*m_cursor == nullptr)
            return nullptr;
        m_cursor = &(*m_cursor)->next;
        return *m_cursor != nullptr ? (*m_cursor)->item : nullptr;
    }
    T* current() const { return *m_cursor != nullptr ? (*m_cursor)->item : nullptr; }
    // The link leading to the current node; for walks that reposition the cursor.
    Node** cursor() const { return m_cursor; }
    void set_cursor(Node** link) const { m_cursor = link; }

private:
    Node* container_of_link(Node** link) const
    {
        for (Node* node = m_head; node != nullptr; node = node->next)
            if (&node->next == link)
                return node;
        return nullptr;
    }

    Node* m_head;
    Node* m_tail;
    bool m_owns;
    mutable Node** m_cursor;
};

// Doubly linked list of handles; each node holds a reference to its handle's body.
template <class H>
class PX_HandleList {
public:
    class Node : public PX_Object {
    public:
        explicit Node(H const& h) : previous(nullptr), next(nullptr), handle(h) {}
        Node* previous;
        Node* next;
        H handle;
    };

    PX_HandleList() : m_first(nullptr), m_last(nullptr), m_end(), m_count(0) {}
    PX_HandleList(PX_HandleList const& other) : PX_HandleList()
    {
        for (Node* node = other.m_first; node != nullptr; node = node->next)
            add(node->handle);
    }
    PX_HandleList& operator=(PX_HandleList const& other)
    {
        if (this != &other) {
            PX_HandleList copy(other);
            swap(copy);
        }
        return *this;
    }
    ~PX_HandleList() { clear(); }

    void swap(PX_HandleList& other) noexcept
    {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_count, other.m_count);
    }

    // Appends a node sharing h's body after the last node.
    Node* add(H const& h)
    {
        Node* const node = new Node(h);
        node->previous = m_last;
        if (m_last == nullptr)
            m_first = node;
        else
            m_last->next = node;
        m_last = node;
        ++m_count;
        return node;
    }

    // Unlinks and deletes node, releasing its handle.
    void remove(Node* node)
    {
        if (node == nullptr)
            return;
        if (node->previous != nullptr)
            node->previous->next = node->next;
        else
            m_first = node->next;
        if (node->next != nullptr)
            node->next->previous = node->previous;
        else
            m_last = node->previous;
        --m_count;
        delete node;
    }

    void clear()
    {
        while (m_first != nullptr) {
            Node* const node = m_first;
            m_first = node->next;
            delete node;
        }
        m_last = nullptr;
        m_count = 0;
    }

    Node* first() const { return m_first; }
    Node* last() const { return m_last; }
    int32_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The empty handle that ends a walk.
    H const& end_handle() const { return m_end; }

    // Handle of the index-th node (from the first), or the empty end handle.
    H const& at(int index) const
    {
        Node* node = m_first;
        for (int i = 0; node != nullptr && i < index; ++i)
            node = node->next;
        return (index >= 0 && node != nullptr) ? node->handle : m_end;
    }

private:
    Node* m_first;
    Node* m_last;
    H m_end;
    int32_t m_count;
};
