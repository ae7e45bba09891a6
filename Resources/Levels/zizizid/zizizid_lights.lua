-- zizizid: light data. The city's lights (posts, windows, the light show) are placed by the
-- level itself; the map adds the glow of the far skyline as one lit mesh.
local skyline = "Resources\\Meshes\\Buildings\\background.xml"
Lights = { skyline = skyline }
