-- zizizid2: physics data. The ground and the raised floor are built by the level.
Physics = {}
