-- city_2: light data. The city's lights (the posts, the windows, the moon and the light show)
-- are placed by the level's loader; the map names the colours it uses, for the editors.
Lights = {
    post = { 0.7, 0.85, 0.4 },
    window = { 0.4, 0.5, 0.7 },
    moon = { 0.2, 0.2, 0.4 },
}
