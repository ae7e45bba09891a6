-- zizizid2: light data. The lava corridor's rows of warm lights are placed by the fire level.
Lights = {}
