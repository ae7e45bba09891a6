// A doubly linked list whose links live in the elements (`next`, `prev`), so membership costs no
// allocation. The physics world keeps its bodies in one; the list's order is the order of every
// per-body pass. An element is in at most one list, and both links are null while it is in none.
#pragma once

#include <cstddef>

#include "Engine/Core/AssertDialog.h"

template <class T>
class teIntrusiveList
{
public:
    T* head = nullptr;
    T* tail = nullptr;

    bool empty() const { return head == nullptr; }

    /// Appends at the tail. An element already linked somewhere is reported and left alone.
    void push_back(T* object)
    {
        const bool unlinked = object->next == NULL && object->prev == NULL;
        teAssert(object->next == NULL && object->prev == NULL, "Object is already contained in a list!");
        if (!unlinked || object == head)
            return;
        object->prev = tail;
        object->next = nullptr;
        if (tail)
            tail->next = object;
        else
            head = object;
        tail = object;
    }

    /// Unlinks the element and returns true. One that is not in this list is reported and
    /// nothing changes (false).
    bool erase(T* object)
    {
        if (!object->next && !object->prev)
        {
            teAssert(head == object, "Object not contained in list!");
            if (head != object)
                return false;
            head = tail = nullptr;
        }
        else if (!object->next)
        {
            teAssert(object->prev->next == object, "Object not contained in list!");
            teAssert(tail == object, "Object not contained in list!");
            if (object->prev->next != object || tail != object)
                return false;
            tail = object->prev;
            tail->next = nullptr;
        }
        else if (!object->prev)
        {
            teAssert(object->next->prev == object, "Object not contained in list!");
            teAssert(head == object, "Object not contained in list!");
            if (object->next->prev != object || head != object)
                return false;
            head = object->next;
            head->prev = nullptr;
        }
        else
        {
            teAssert(object->prev->next == object, "Object not contained in list!");
            teAssert(object->next->prev == object, "Object not contained in list!");
            if (object->prev->next != object || object->next->prev != object)
                return false;
            object->prev->next = object->next;
            object->next->prev = object->prev;
        }
        object->next = nullptr;
        object->prev = nullptr;
        return true;
    }
};
