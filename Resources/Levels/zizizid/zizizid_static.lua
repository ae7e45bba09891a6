-- The test corridor: its long floor with posts every 50 units, and the pick-up props.
teSpawnStaticMesh("Resources\\Levels\\zizizid\\corridor.xml")
teSpawnStaticMesh("Resources\\Levels\\zizizid\\health.xml")
teSpawnStaticMesh("Resources\\Levels\\zizizid\\bulletTime.xml")
