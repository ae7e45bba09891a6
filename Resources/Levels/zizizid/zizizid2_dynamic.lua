-- zizizid2: dynamic objects. The brick walls and the falling rocks come from the level.
Dynamic = {}
