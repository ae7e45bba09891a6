/*
 * Checks how posted messages wait in two queues and reach their target entities when the queues
 * are drained. Posting only stores a copy; a dispatch then takes queue 0 before queue 1 and looks
 * up each target by id in the active world. The message system is a single shared instance that
 * outlives each test, so the fixture empties it before and after. Receivers record the codes they
 * get, and the tests compare those lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Scene/MessageSystem.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

namespace
{

/// An entity that records the codes it receives and can react by posting.
class Receiver : public Entity
{
public:
    // Records the code first, then lets the test react, and last calls the base, which prints the
    // sleep and wake lines.
    void HandleMessage(const teMessage& message) override
    {
        received.push_back(message.GetCode());
        if (onMessage)
            onMessage(message);
        Entity::HandleMessage(message);
    }
    std::vector<uint32_t> received;
    std::function<void(const teMessage&)> onMessage;
};

// Builds a message of the kind that is delivered to entities, addressed by id and not by pointer.
teMessage Scene(const Entity* target, uint32_t code, uint8_t queue)
{
    return teMessage(2, teMessageKindScene, 0, static_cast<int>(target->GetId()), 0, code, queue);
}

class MessageSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        Drain();
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
    }
    // The queues are emptied while no world is active, and the world is destroyed after that.
    void TearDown() override
    {
        teWorld::SetActive(nullptr);
        Drain();
        m_world.reset();
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }
    // Without an active world messages are dropped, so this empties the queues without calling a
    // receiver. As nothing is delivered, nothing new can be posted, and one pass is enough. The
    // active world is put back afterwards.
    static void Drain()
    {
        teWorld* active = teWorld::GetActive();
        teWorld::SetActive(nullptr);
        system().DispatchAll();
        teWorld::SetActive(active);
    }
    static teMessageSystem& system() { return teMessageSystem::GetInstance(); }
    // The world owns the receiver, so the pointer is good for the length of the test.
    Receiver* AddReceiver()
    {
        auto* receiver = new Receiver;
        m_world->AddEntity(receiver, ET_GENERAL);
        return receiver;
    }

    std::unique_ptr<teWorld> m_world;
};

TEST_F(MessageSystemTest, SleepAndWakeReachTheirEntityOnceInTheFrameThatDrainsThem)
{
    Receiver* sleeper = AddReceiver();
    Receiver* waker = AddReceiver();
    Receiver* bystander = AddReceiver();
    system().Post(Scene(sleeper, teMessageCodeSleep, 0));
    system().Post(Scene(waker, teMessageCodeWake, 0));
    EXPECT_TRUE(sleeper->received.empty()); // nothing before the drain

    system().DispatchAll();
    system().DispatchAll(); // the next frame delivers nothing again
    EXPECT_EQ(sleeper->received, std::vector<uint32_t>{teMessageCodeSleep});
    EXPECT_EQ(waker->received, std::vector<uint32_t>{teMessageCodeWake});
    EXPECT_TRUE(bystander->received.empty());
    const auto lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::to_wstring(sleeper->GetId()) + L" going to sleep!");
    EXPECT_EQ(lines[1], std::to_wstring(waker->GetId()) + L" waking up!");
}

TEST_F(MessageSystemTest, QueueZeroDrainsBeforeQueueOneEachInPostingOrder)
{
    Receiver* receiver = AddReceiver();
    // Queue 1 is filled first on purpose, so posting order alone would give 11, 12, 10.
    system().Post(Scene(receiver, 11, 1));
    system().Post(Scene(receiver, 12, 1));
    system().Post(Scene(receiver, 10, 0));
    system().DispatchAll();
    EXPECT_EQ(receiver->received, (std::vector<uint32_t>{10, 11, 12}));
}

TEST_F(MessageSystemTest, OtherKindsBadQueuesUnknownTargetsAndNoWorldAreDropped)
{
    Receiver* receiver = AddReceiver();
    system().Post(teMessage(2, 1, 0, static_cast<int>(receiver->GetId()), 0, teMessageCodeSleep, 0));
    system().Post(Scene(receiver, teMessageCodeSleep, 2)); // no such queue: never queued
    // The offset of 1000 gives an id that no entity here has.
    system().Post(teMessage(2, teMessageKindScene, 0, static_cast<int>(receiver->GetId()) + 1000, 0,
                            teMessageCodeSleep, 1));
    // A bad queue number is refused when posting, while a wrong kind or an unknown target is
    // queued and dropped at dispatch. Three posts therefore leave one message in each queue.
    EXPECT_EQ(system().GetQueuedCount(0), 1u);
    EXPECT_EQ(system().GetQueuedCount(1), 1u);
    system().DispatchAll();
    EXPECT_EQ(system().GetQueuedCount(0) + system().GetQueuedCount(1), 0u);
    EXPECT_TRUE(receiver->received.empty());

    teWorld::SetActive(nullptr);
    system().Post(Scene(receiver, teMessageCodeSleep, 0));
    system().DispatchAll();
    EXPECT_EQ(system().GetQueuedCount(0), 0u);
    EXPECT_TRUE(receiver->received.empty());
}

TEST_F(MessageSystemTest, MessagesPostedDuringTheDrainFollowTheQueueRules)
{
    Receiver* receiver = AddReceiver();
    // Code 1 posts 2 into the queue being drained, so 2 arrives before queue 1 starts. Code 3 then
    // posts 4 and 5: 5 joins the running queue 1, while 4 has missed queue 0 for this pass.
    receiver->onMessage = [&](const teMessage& message) {
        switch (message.GetCode())
        {
        case 1: // while queue 0 drains: a queue-0 reply arrives in the same pass
            system().Post(Scene(receiver, 2, 0));
            break;
        case 3: // while queue 1 drains: queue 0 waits for the next frame, queue 1 does not
            system().Post(Scene(receiver, 4, 0));
            system().Post(Scene(receiver, 5, 1));
            break;
        default:
            break;
        }
    };
    system().Post(Scene(receiver, 1, 0));
    system().Post(Scene(receiver, 3, 1));
    system().DispatchAll();
    EXPECT_EQ(receiver->received, (std::vector<uint32_t>{1, 2, 3, 5}));
    EXPECT_EQ(system().GetQueuedCount(0), 1u);
    // The second pass delivers the 4 that was left over.
    system().DispatchAll();
    EXPECT_EQ(receiver->received, (std::vector<uint32_t>{1, 2, 3, 5, 4}));
}

TEST_F(MessageSystemTest, PostCopiesPayloadAndText)
{
    Receiver* receiver = AddReceiver();
    std::string seenText;
    unsigned char seenByte = 0;
    receiver->onMessage = [&](const teMessage& message) {
        seenText = message.text;
        seenByte = message.payload[119];
    };
    {
        teMessage message = Scene(receiver, 9, 0);
        message.text = "hello";
        message.payload[119] = 0xAB;
        // The message is destroyed at the end of this block, before the dispatch, so the text and
        // byte seen later can come only from the stored copy.
        system().Post(message);
    }
    system().DispatchAll();
    EXPECT_EQ(seenText, "hello");
    EXPECT_EQ(seenByte, 0xAB);
}

} // namespace
