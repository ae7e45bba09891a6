// The Win32 subset the engine calls, in one include.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/WideFormat.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/Profile.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/MessageBox.h"
