-- zizizid: trigger data. The finale's triggers (the picture's fades and the goal) are built by
-- the level; the map adds none.
Triggers = {}
