// The message queue: records carried from a sender to the entities of the active world without a
// direct call.
//
// A message is posted into one of two first-in-first-out queues and delivered when GameCore
// drains them once per frame (the "MESSAGE SYSTEM" step, before the top state's input and
// update). Delivery is by entity id through the active world's directory; the entity answers in
// Entity::HandleMessage. Queue 0 drains first; a message posted to queue 0 while queue 0 drains
// arrives in the same pass, one posted to queue 0 while queue 1 drains waits for the next frame,
// and one posted to queue 1 at any time during the pass arrives in it.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

/// The kind of message the world delivers to an entity; every other kind is dropped at delivery.
constexpr uint8_t teMessageKindScene = 2;

class teMessage
{
public:
    /// queue selects the queue Post uses (0 or 1); extra := 0, payload zeroed, text empty.
    teMessage(uint8_t type, uint8_t kind, int32_t value1, int32_t target, int32_t value3,
              uint32_t code, uint8_t queue);

    uint8_t GetType() const { return m_type; }
    uint8_t GetKind() const { return m_kind; }
    int32_t GetValue1() const { return m_value1; }
    /// The id of the receiving entity.
    int32_t GetTarget() const { return m_target; }
    int32_t GetValue3() const { return m_value3; }
    /// What the message means (teMessageCodeSleep, teMessageCodeWake, ...).
    uint32_t GetCode() const { return m_code; }
    uint8_t GetQueue() const { return m_queue; }

    uint32_t extra = 0;
    /// Free data for sender and receiver.
    unsigned char payload[120] = {};
    uint32_t payloadValue = 0;
    std::string text;

private:
    uint8_t m_type;
    uint8_t m_kind;
    int32_t m_value1;
    int32_t m_target;
    int32_t m_value3;
    uint32_t m_code;
    uint8_t m_queue;
};

class teMessageSystem
{
public:
    static constexpr int QueueCount = 2;

    /// The process's system; lives from first use to process exit.
    static teMessageSystem& GetInstance();

    /// Copies the message into the queue its queue byte names; any other queue byte drops it.
    /// Safe from any thread.
    void Post(const teMessage& message);
    /// Takes the front message of the queue out and, for a scene message, hands it to the active
    /// world (teWorld::DispatchMessage). Nothing when the queue is empty or out of range.
    /// Main thread only.
    void DispatchOne(int queue);
    /// Drains queue 0, then queue 1 (see the banner for messages posted meanwhile).
    void DispatchAll();
    /// Messages waiting in a queue (0 for a queue out of range).
    size_t GetQueuedCount(int queue) const;

private:
    teMessageSystem() = default;

    mutable std::mutex m_lock;
    std::deque<teMessage> m_queues[QueueCount];
};
