// A dictionary from narrow text keys to 32-bit integers, kept as a ternary search tree, that can
// list every key beginning with a prefix. The console's command interpreter completes command
// names with it; the level editor keys its palette lines, button files and component names by it.
//
// Each node holds one character of a key: the low and high children hold the alternatives that
// sort below and above it at this position, the equal child the next character. Characters
// compare as signed bytes, so bytes from 128 up sort below plain ASCII. Nodes are never removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class teStringDictionary
{
public:
    struct Node
    {
        Node* parent = nullptr;  ///< borrowed
        Node* low = nullptr;     ///< owned: keys with a smaller character here
        Node* equal = nullptr;   ///< owned: the next character of keys with this one
        Node* high = nullptr;    ///< owned: keys with a greater character here
        std::string key;         ///< the whole key, on the node of a key's last character
        uint8_t hasValue = 0;    ///< set on the node of a key's last character
        int32_t value = 0;
        signed char split = 0;
    };

    teStringDictionary();
    /// Frees every node with its key copy.
    ~teStringDictionary();

    teStringDictionary(const teStringDictionary&) = delete;
    teStringDictionary& operator=(const teStringDictionary&) = delete;

    /// Stores or replaces the key's value (read through value). A null or empty key, or a null
    /// value, does nothing. Allocates one node per new character.
    void Insert(const char* key, const int32_t* value);
    /// Walks the key from node (normally GetRoot()): true when every character is on the path,
    /// with the node of the last character handed back through node. The has-value flag is not
    /// looked at. An empty key or a null start is not found.
    bool FindNode(const char* key, Node*& node) const;
    /// The stored value, which may be changed through the pointer. Throws "Tupa is not happy!"
    /// when the dictionary is empty and "Not found!" when the key has no value.
    int32_t* At(const char* key);
    /// Every key that begins with the prefix, without the prefix itself when longer keys follow
    /// it (see the .cpp for the order). The empty prefix lists every key. Throws "Tupa is not
    /// happy!" when the dictionary is empty. The result is also kept as the candidate list.
    std::vector<std::string> Collect(const char* prefix);

    /// Null while empty.
    Node* GetRoot() const { return m_root; }
    const std::vector<std::string>& GetCandidates() const { return m_candidates; }

private:
    /// Makes the chain of nodes for key[index...] below parent; the last node gets the value.
    Node* MakeChain(Node* parent, const char* key, size_t index, int32_t value);
    /// Lists the keys from start as Collect describes.
    void Walk(const Node* start);

    Node* m_root = nullptr;  ///< owned
    std::vector<std::string> m_candidates;
};
