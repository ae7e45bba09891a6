// The particle-script level from the demo menu's N: its machine reads the shipped machine file,
// starts in its initial state, takes its script's transitions as the frames pass, keeps its state
// over a K reload, and goes with the world when Escape pops the level; a second visit starts over.
#include "Tests/Demos/DemosFixture.h"

#include "Engine/Script/StateMachine.h"

namespace
{

using ParticleLevelTest = DemosFixture;

/// The current state's id: 1 "Gather", 2 "Burst"; 0 for none.
int StateOf(teStateMachine* machine)
{
    return machine && machine->GetCurrentState() ? machine->GetCurrentState()->GetId() : 0;
}

TEST_F(ParticleLevelTest, TheMachineRunsItsScriptAndStartsOverOnEachVisit)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    const size_t liveBefore = teLiveStateMachines().size();
    for (int visit = 0; visit < 2; ++visit)
    {
        ASSERT_TRUE(OpenByKey(TEK_N, &ParticleLevel::Get())) << visit;
        teStateMachine* machine = ParticleLevel::Get().GetMachine();
        ASSERT_NE(machine, nullptr);
        ASSERT_FALSE(machine->IsInert()) << "Particles_data.tsd and its script load";
        EXPECT_EQ(machine->GetStateCount(), 2u);
        EXPECT_EQ(machine->GetTransitionCount(), 2);
        EXPECT_EQ(StateOf(machine), 1);
        EXPECT_EQ(teLiveStateMachines().size(), liveBefore + 1);
        Frames(125); // the script gathers for 120 frames, then bursts
        EXPECT_EQ(StateOf(machine), 2);
        Press(TEK_K); // the scripts reload; the state stays
        EXPECT_EQ(StateOf(machine), 2);
        Frames(65);
        EXPECT_EQ(StateOf(machine), 1);
        // From 100 units up the gizmo is small: its three arms over the cleared screen.
        const FrameSummary frame = ReadFrame();
        ASSERT_TRUE(frame.read);
        EXPECT_GE(frame.distinct, 3u) << "the orientation gizmo's colours";
        EXPECT_TRUE(LeaveByEscape());
        EXPECT_EQ(teLiveStateMachines().size(), liveBefore) << "the machine went with the world";
        EXPECT_EQ(Worlds(), worlds);
        EXPECT_EQ(Containers(), containers);
    }
}

} // namespace
