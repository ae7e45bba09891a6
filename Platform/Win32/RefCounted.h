// The reference counting of the layers' COM-style objects: one reference at construction,
// Release deletes at zero, and no interface is answered by QueryInterface.
#pragma once

#include <atomic>

#include "Platform/Win32/Unknown.h"

template <class Interface>
class teRefCounted : public Interface
{
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{1};
};
