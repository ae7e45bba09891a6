-- The particle level's state machine (Particles_data.tsd): the particle system "Self" gathers
-- for two seconds' worth of frames, bursts for one, and gathers again. Edit and press K in the
-- level to reload: the current state stays and its next frame runs the new text.
frames = 0
bursts = 0

function Gather_OnEnter()
    frames = 0
    PrintOut(1)
end

function Gather_Loop()
    frames = frames + 1
end

function Gather_OnExit()
end

function Burst_OnEnter()
    frames = 0
    bursts = bursts + 1
    PrintOut(2)
end

function Burst_Loop()
    frames = frames + 1
end

function Burst_OnExit()
end

-- Gather -> Burst
function path_1()
    return frames >= 120
end

-- Burst -> Gather
function path_2()
    return frames >= 60
end
