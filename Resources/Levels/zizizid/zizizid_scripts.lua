-- zizizid: level scripts. Names the map for anyone reading its globals.
Map = { name = "zizizid", title = "The City" }
