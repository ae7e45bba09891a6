-- zizizid: physics data. A closed ramp of line segments at the far right end of the street,
-- past the boss platform.
teCreatePhysicsLineSegmentsFromFile("Resources\\Levels\\zizizid\\ramp.csd")
