-- The ground as one closed outline of static segments (the same shape the ground mesh shows).
teCreatePhysicsLineSegmentsFromFile("Resources\\Levels\\collisionTest\\outline.txt")
