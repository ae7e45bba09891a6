function Gather_OnEnter() frames = 0 end
function Gather_Loop() frames = frames + 1 end
function path_1() return frames > 0 end
