-- Light data for the deferred-shading test: run each frame the N key is held. The scene's lights
-- are the state's own; this script reports that it ran, so the host can be seen working.
PrintOut(1)
