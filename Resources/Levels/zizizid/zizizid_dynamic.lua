-- zizizid: dynamic objects. The finale's moving parts come from its level save file
-- (citylevel4); the map keeps none of its own.
Dynamic = {}
