// The reference-counted object base of the COM-style interfaces (Direct3D and the like).
#pragma once

#include "Platform/Win32/Types.h"

struct IUnknown
{
    /// Only IID lookups the engine makes are answered; everything else is E_NOINTERFACE.
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    /// Adds a reference; returns the new count.
    virtual ULONG AddRef() = 0;
    /// Drops a reference and destroys the object at 0; returns the new count.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
