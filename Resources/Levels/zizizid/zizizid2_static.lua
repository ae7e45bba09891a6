-- zizizid2: static objects. The lava-stone ground the player runs on; the fire level builds its
-- backdrop floors, columns and chains itself.
teSpawnStaticMesh("Resources\\Levels\\zizizid\\ground.xml")
