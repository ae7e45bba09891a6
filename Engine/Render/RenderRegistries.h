// The creators of the renderer's registry classes: the mesh, the particle emitters and systems,
// and the light and snow components. Their names and ids are held in the scene's registries
// (Engine/Scene/Registries.h) without a creator; teRegisterRenderClasses fills them in.
//
// GameCore calls it when it is made (before any description file is read); the test programs call
// it in their main. Repeated calls change nothing. Main thread, before the loader thread starts.
#pragma once

/// Gives every render class of the registries its creator.
void teRegisterRenderClasses();
