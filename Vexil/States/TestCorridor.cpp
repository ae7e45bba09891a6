/*
 * Runs a test corridor by handing one scene record to the shared test-level functions, adding only
 * the load order and the teardown itself.
 */
#include "Vexil/States/TestCorridor.h"

#include "Vexil/GameplayController.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/StateOperations.h"

void vxGSTestCorridor::Load()
{
    // Comes first because BuildTestLevel loads its map into the active world, which this call
    // pushes.
    vxTestLevelBeginLoad(m_scene, &m_world);
    BuildTestLevel(m_scene);
    m_camera = m_scene.camera;
    vxTestLevelEndLoad();
}

void vxGSTestCorridor::Init()
{
    TestLevelInitialize(m_scene);
}

void vxGSTestCorridor::Resume()
{
    TestLevelResume(m_scene);
}

void vxGSTestCorridor::HandleInput()
{
    LevelHandleInput();
}

void vxGSTestCorridor::Update(float dt)
{
    TestLevelUpdate(m_scene, dt);
}

void vxGSTestCorridor::Pause()
{
    vxLevelPause();
}

void vxGSTestCorridor::Unload()
{
    m_scene = vxTestLevelScene();
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
