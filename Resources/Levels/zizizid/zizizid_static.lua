-- zizizid: static objects. The far skyline behind the building rows.
teSpawnStaticMesh("Resources\\Meshes\\Buildings\\background.xml")
