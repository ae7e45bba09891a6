-- The asteroid test field: two layers of rocks ahead of the camera.
teSpawnStaticMesh("Resources\\Levels\\orveks_test\\near_rocks.xml")
teSpawnStaticMesh("Resources\\Levels\\orveks_test\\far_rocks.xml")
