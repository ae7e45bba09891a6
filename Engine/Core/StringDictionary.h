// A map from narrow text keys to 32-bit values as a ternary search tree, which can list every key
// that begins with a prefix (tab completion, the editors' name tables). Nodes only grow.
#pragma once

#include <list>
#include <string>

class teStringDictionary
{
public:
    struct Node
    {
        Node* parent = nullptr;
        Node* low = nullptr;
        Node* equal = nullptr;
        Node* high = nullptr;
        char* key = nullptr; ///< owned copy of the whole key, on a key's last node
        bool hasValue = false;
        int value = 0;
        signed char split = 0;
    };

    teStringDictionary() = default;
    ~teStringDictionary();
    teStringDictionary(const teStringDictionary&) = delete;
    teStringDictionary& operator=(const teStringDictionary&) = delete;

    /// Stores or replaces the key's value (copied from *value). A null key or value does nothing.
    void Insert(const char* key, const int* value);
    /// From node (normally the root) along the key; true with the key's last node when the path
    /// exists (with or without a value). An empty key is not found.
    bool FindNode(const char* key, Node*& node) const;
    /// The key's value; throws "Tupa is not happy!" when empty, "Not found!" when missing.
    int* At(const char* key);
    /// Every key below the prefix (see the walk); throws "Tupa is not happy!" when empty.
    std::list<std::string> Collect(const char* prefix);

    Node* GetRoot() const { return m_root; }

private:
    static void Free(Node* node);
    void Walk(const Node* node);

    Node* m_root = nullptr;
    std::list<std::string> m_candidates;
};
