-- The test ground: floor, ramp, plateau and the two end walls.
teSpawnStaticMesh("Resources\\Levels\\collisionTest\\ground.xml")
