// The old level editor's object factory: builds the object of one old-format record - a kind
// number, a position, seven numbered parameters and a sub-kind - in the active world. The kinds
// 12 to 15 are the palette files' category numbers. Some kinds write values back through the
// pointers (the waterfall its refraction and, outside file loading, its scale), which the old
// editor's record keeps. While EditMode is set (Palettes.h) the builders hang editor markers.
//
// The old editor calls it only while it loads a file (LoadingFile set), so the original's mode of
// placing trigger rectangles by successive mouse clicks is not part of this factory. Main thread
// only.
#pragma once

/// The entity id of the record's object, or -1 (a kind, sub-kind, item type or message index
/// without an object, or a null pointer). Kinds: 0 brick wall, 1 marble, 2 trigger, 3 moving
/// platform, 5 waterfall, 7 enemy spawn trigger, 8 message trigger, 11 point light, 12 static,
/// 13 physics and 14 shatterable prop, 15 pickable, 16 black-hole enemy.
int CreateObjectOfKind(int kind, float* x, float* y, float* z, float* p1, float* p2, float* p3, float* p4, float* p5,
                       float* p6, float* p7, int* subKind);

int CreatePickable(float* x, float* y, float* z, float* amount, float* itemType);
int CreateBlackEnemy(float* x, float* y, float* z);
int CreateMarble(float* x, float* y, float* z, int* colour);
int CreatePlatform(float* x, float* y, float* z, float* p4, float* p5, float* p6, int* subKind);
int CreateWaterfall(float* x, float* y, float* z, float* p1, float* p2, float* p3, float* p4);
int CreateTrigger(float* x, float* y, float* z, float* height, float* width, float* p4, float* p5, int* subKind);
int CreateSpawnerTrigger(float* x, float* y, float* height, float* width, float* spawnX, float* spawnY,
                         int* enemyKind);
int CreateMessageTrigger(float* x, float* y, float* height, float* width, float* messageIndex);
int CreatePointLight(float* x, float* y, float* z, float* intensity, float* radius, float* r, float* g, float* b);

/// Whether the first message trigger of the run has built the instruction board (tests).
bool teOldFactoryBoardBuilt();
