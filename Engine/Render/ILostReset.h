// teILostReset: an object that holds device resources which do not survive a device reset.
//
// Such objects register with the renderer (teRenderer::RegisterLostReset) when they are built and
// unregister when they go. Around every reset the renderer tells each one, in registration order:
// OnLostDevice before the Reset (release what lives in the default pool), OnResetDevice after a
// successful one (create it again).
#pragma once

class teILostReset
{
public:
    virtual ~teILostReset() = default;
    /// Releases the device resources that block a Reset. Main thread, inside the broadcast.
    virtual void OnLostDevice() = 0;
    /// Creates them again on the reset device. Main thread, inside the broadcast.
    virtual void OnResetDevice() = 0;
};
