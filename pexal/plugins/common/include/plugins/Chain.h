#pragma once
// Singly linked chains of heap records joined through their `next` member.

// Deletes every record of the chain from head on and leaves head null.
template <class T>
void delete_chain(T*& head)
{
    while (head != nullptr) {
        T* const next = head->next;
        delete head;
        head = next;
    }
}

// The number of records of the chain from head on.
template <class T>
int chain_length(T const* head)
{
    int n = 0;
    for (; head != nullptr; head = head->next)
        ++n;
    return n;
}
