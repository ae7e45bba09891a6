#include "Engine/Core/StringDictionary.h"

#include <cstring>

namespace
{
char* CopyKey(const char* key)
{
    const size_t length = std::strlen(key);
    char* copy = new char[length + 1];
    std::memcpy(copy, key, length + 1);
    return copy;
}

void SetValue(teStringDictionary::Node* node, const char* key, int value)
{
    delete[] node->key;
    node->key = CopyKey(key);
    node->value = value;
    node->hasValue = true;
}
} // namespace

teStringDictionary::~teStringDictionary()
{
    Free(m_root);
    m_root = nullptr;
}

void teStringDictionary::Free(Node* node)
{
    while (node)
    {
        delete[] node->key;
        Free(node->low);
        Free(node->equal);
        Node* high = node->high;
        delete node;
        node = high;
    }
}

void teStringDictionary::Insert(const char* key, const int* value)
{
    if (!key || !value || !*key)
        return;
    Node** link = &m_root;
    Node* parent = nullptr;
    const char* c = key;
    while (true)
    {
        if (!*link)
        {
            *link = new Node;
            (*link)->parent = parent;
            (*link)->split = static_cast<signed char>(*c);
        }
        Node* node = *link;
        const signed char ch = static_cast<signed char>(*c);
        parent = node;
        if (ch < node->split)
            link = &node->low;
        else if (ch > node->split)
            link = &node->high;
        else if (c[1] == '\0')
        {
            SetValue(node, key, *value);
            return;
        }
        else
        {
            ++c;
            link = &node->equal;
        }
    }
}

bool teStringDictionary::FindNode(const char* key, Node*& node) const
{
    if (!key || !*key)
        return false;
    Node* current = node;
    const char* c = key;
    while (current)
    {
        const signed char ch = static_cast<signed char>(*c);
        if (ch < current->split)
            current = current->low;
        else if (ch > current->split)
            current = current->high;
        else if (c[1] == '\0')
        {
            node = current;
            return true;
        }
        else
        {
            ++c;
            current = current->equal;
        }
    }
    return false;
}

int* teStringDictionary::At(const char* key)
{
    if (!m_root)
        throw "Tupa is not happy!";
    Node* node = m_root;
    if (!FindNode(key, node) || !node->hasValue)
        throw "Not found!";
    return &node->value;
}

void teStringDictionary::Walk(const Node* node)
{
    for (; node; node = node->high)
    {
        if (node->hasValue)
            m_candidates.push_back(node->key);
        Walk(node->low);
        Walk(node->equal);
    }
}

std::list<std::string> teStringDictionary::Collect(const char* prefix)
{
    if (!m_root)
        throw "Tupa is not happy!";
    m_candidates.clear();
    if (!prefix || !*prefix)
        Walk(m_root);
    else
    {
        Node* node = m_root;
        if (FindNode(prefix, node))
            Walk(node->equal ? node->equal : node);
    }
    return m_candidates;
}
