-- zizizid2: trigger data. The goal at x 1000 is built by the level.
Triggers = {}
