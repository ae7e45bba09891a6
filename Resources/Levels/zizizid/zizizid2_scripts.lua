-- zizizid2: level scripts. Names the map for anyone reading its globals.
Map = { name = "zizizid2", title = "Inferno" }
