#include "Engine/Core/StringDictionary.h"

#include <cstring>

namespace
{

const char* const kEmptyDictionary = "Tupa is not happy!";
const char* const kKeyNotFound = "Not found!";

} // namespace

teStringDictionary::teStringDictionary() = default;

teStringDictionary::~teStringDictionary()
{
    // Iterative, so a very long key cannot exhaust the stack.
    std::vector<Node*> pending;
    if (m_root)
        pending.push_back(m_root);
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        for (Node* child : {node->low, node->equal, node->high})
            if (child)
                pending.push_back(child);
        delete node;
    }
    m_root = nullptr;
}

teStringDictionary::Node* teStringDictionary::MakeChain(Node* parent, const char* key, size_t index,
                                                        int32_t value)
{
    Node* first = nullptr;
    Node* node = nullptr;
    for (; key[index] != '\0'; ++index)
    {
        Node* made = new Node;
        made->parent = node ? node : parent;
        made->split = static_cast<signed char>(key[index]);
        if (node)
            node->equal = made;
        else
            first = made;
        node = made;
    }
    node->key = key;
    node->hasValue = 1;
    node->value = value;
    return first;
}

void teStringDictionary::Insert(const char* key, const int32_t* value)
{
    if (key == nullptr || key[0] == '\0' || value == nullptr)
        return;
    if (m_root == nullptr)
    {
        m_root = MakeChain(nullptr, key, 0, *value);
        return;
    }
    Node* node = m_root;
    size_t index = 0;
    for (;;)
    {
        const signed char c = static_cast<signed char>(key[index]);
        Node** next = nullptr;
        if (c < node->split)
            next = &node->low;
        else if (c > node->split)
            next = &node->high;
        else if (key[index + 1] == '\0')
        {
            node->key = key;
            node->hasValue = 1;
            node->value = *value;
            return;
        }
        else
        {
            next = &node->equal;
            ++index;
        }
        if (*next == nullptr)
        {
            *next = MakeChain(node, key, index, *value);
            return;
        }
        node = *next;
    }
}

bool teStringDictionary::FindNode(const char* key, Node*& node) const
{
    if (key == nullptr || key[0] == '\0')
        return false;
    Node* current = node;
    size_t index = 0;
    while (current)
    {
        const signed char c = static_cast<signed char>(key[index]);
        if (c < current->split)
            current = current->low;
        else if (c > current->split)
            current = current->high;
        else if (key[index + 1] == '\0')
        {
            node = current;
            return true;
        }
        else
        {
            current = current->equal;
            ++index;
        }
    }
    return false;
}

int32_t* teStringDictionary::At(const char* key)
{
    if (m_root == nullptr)
        throw kEmptyDictionary;
    Node* node = m_root;
    if (!FindNode(key, node) || !node->hasValue)
        throw kKeyNotFound;
    return &node->value;
}

void teStringDictionary::Walk(const Node* start)
{
    // The walk from a node: its key, its low subtree, its equal subtree, then the same from its
    // high child. A stack keeps that order without recursion.
    std::vector<const Node*> pending{start};
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->hasValue)
            m_candidates.push_back(node->key);
        for (const Node* child : {node->high, node->equal, node->low})
            if (child)
                pending.push_back(child);
    }
}

std::vector<std::string> teStringDictionary::Collect(const char* prefix)
{
    if (m_root == nullptr)
        throw kEmptyDictionary;
    m_candidates.clear();
    if (prefix == nullptr || prefix[0] == '\0')
    {
        Walk(m_root);
        return m_candidates;
    }
    Node* node = m_root;
    if (!FindNode(prefix, node))
        return m_candidates;
    // Past the prefix when longer keys follow it (the prefix itself is then not listed). With
    // no equal child the walk starts on the prefix's node and so also follows its high child:
    // keys that differ in the last character and sort after it are listed too.
    Walk(node->equal ? node->equal : node);
    return m_candidates;
}
