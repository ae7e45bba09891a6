/*
 * Senders copy messages into one of two locked queues, and the dispatch calls take them out in
 * order and pass scene messages to the active world. The lock covers the queues alone, not the
 * delivery.
 */
#include "Engine/Scene/MessageSystem.h"

#include <utility>

#include "Engine/Scene/World.h"

teMessage::teMessage(uint8_t type, uint8_t kind, int32_t value1, int32_t target, int32_t value3,
                     uint32_t code, uint8_t queue)
    : m_type(type), m_kind(kind), m_value1(value1), m_target(target), m_value3(value3),
      m_code(code), m_queue(queue)
{
}

teMessageSystem& teMessageSystem::GetInstance()
{
    static teMessageSystem system;
    return system;
}

void teMessageSystem::Post(const teMessage& message)
{
    if (message.GetQueue() >= QueueCount)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_queues[message.GetQueue()].push_back(message);
}

void teMessageSystem::DispatchOne(int queue)
{
    if (queue < 0 || queue >= QueueCount)
        return;
    // The message leaves the queue before delivery, so a receiver may post again freely.
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_queues[queue].empty())
        return;
    teMessage message = std::move(m_queues[queue].front());
    m_queues[queue].pop_front();
    // std::mutex is not recursive: a receiver that calls Post during delivery would lock it a
    // second time on this thread if it were still held.
    guard.unlock();

    if (message.GetKind() != teMessageKindScene)
        return;
    if (teWorld* world = teWorld::GetActive())
        world->DispatchMessage(message);
}

void teMessageSystem::DispatchAll()
{
    // The count is read anew after each delivery, so the loop moves on only when it finds the
    // queue empty.
    for (int queue = 0; queue < QueueCount; ++queue)
        while (GetQueuedCount(queue) > 0)
            DispatchOne(queue);
}

size_t teMessageSystem::GetQueuedCount(int queue) const
{
    if (queue < 0 || queue >= QueueCount)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queues[queue].size();
}
