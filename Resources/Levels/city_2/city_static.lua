-- city_2: static objects. The street from one end of the level to the other; its top is the
-- ground line of part_02.csd.
teSpawnStaticMesh("Resources\\Levels\\city_2\\street.xml")
