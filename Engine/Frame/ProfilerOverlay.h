// The profiler's drawing: the overlay of one bar per section over a darkened screen, drawn with
// "Resources\Shaders\Effects\profiler.fx" through the renderer, each row with two teText labels.
// The profiler itself (Engine/Core/Profiler.h) times and lays out the sections; this is the part
// that needs the renderer, the resource manager and GameCore's frame time.
//
// One process-wide instance; GameCore installs it in CreateManagers before it makes the profiler
// (the test programs install it in their main). Main thread only.
#pragma once

/// Installs the overlay for every profiler made from now on (repeated calls change nothing).
void teInstallProfilerOverlay();
