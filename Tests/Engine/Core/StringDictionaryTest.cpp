// The ternary-tree dictionary: storing, replacing, looking up and completing prefixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/StringDictionary.h"

namespace
{

std::string ThrownBy(teStringDictionary& dictionary, const char* key)
{
    try
    {
        dictionary.At(key);
    }
    catch (const char* text)
    {
        return text;
    }
    return std::string();
}

void InsertAll(teStringDictionary& dictionary, const std::vector<std::string>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const int32_t value = static_cast<int32_t>(i + 1);
        dictionary.Insert(keys[i].c_str(), &value);
    }
}

} // namespace

TEST(StringDictionary, LookUpsGiveStoredValuesOrTheirTexts)
{
    teStringDictionary dictionary;
    EXPECT_EQ(ThrownBy(dictionary, "x"), "Tupa is not happy!");

    const int32_t ab = 10, a = 20, first = 1, second = 2;
    dictionary.Insert("ab", &ab);
    dictionary.Insert("a", &a); // a prefix of a stored key gets its own value
    dictionary.Insert("Load", &first);
    dictionary.Insert("Load", &second); // again: one entry, the last value
    dictionary.Insert(nullptr, &first);
    dictionary.Insert("", &first);

    EXPECT_EQ(*dictionary.At("ab"), 10);
    EXPECT_EQ(*dictionary.At("a"), 20);
    EXPECT_EQ(*dictionary.At("Load"), 2);
    // "Load" has no longer keys: the walk starts on its own node and lists it.
    EXPECT_EQ(dictionary.Collect("Load"), std::vector<std::string>{"Load"});
    EXPECT_EQ(ThrownBy(dictionary, "x"), "Not found!");
    EXPECT_EQ(ThrownBy(dictionary, "Loads"), "Not found!");
    EXPECT_EQ(ThrownBy(dictionary, ""), "Not found!");
    EXPECT_EQ(ThrownBy(dictionary, nullptr), "Not found!");

    // The path of "Lo" exists, but it holds no value.
    teStringDictionary::Node* node = dictionary.GetRoot();
    ASSERT_TRUE(dictionary.FindNode("Lo", node));
    EXPECT_EQ(node->split, 'o');
    EXPECT_FALSE(node->hasValue);
    EXPECT_EQ(ThrownBy(dictionary, "Lo"), "Not found!");
    node = dictionary.GetRoot();
    EXPECT_FALSE(dictionary.FindNode("Lx", node));
    EXPECT_EQ(node, dictionary.GetRoot()); // untouched when not found

    *dictionary.At("a") = 99; // the value may be changed in place
    EXPECT_EQ(*dictionary.At("a"), 99);
}

TEST(StringDictionary, CollectListsCompletionsInWalkOrder)
{
    teStringDictionary empty;
    EXPECT_THROW(empty.Collect("L"), const char*);

    const std::vector<std::string> commands = {
        "Load", "LoadEditor", "LoadLevel", "Quit", "QuitThis", "Exit", "Exiz", "Hide", "SaveLevel", "SaveEditor"};
    teStringDictionary dictionary;
    InsertAll(dictionary, commands);

    const struct
    {
        const char* prefix;
        std::vector<std::string> keys;
    } cases[] = {
        {"Lo", {"Load", "LoadEditor", "LoadLevel"}},
        {"Load", {"LoadEditor", "LoadLevel"}}, // a full key with longer keys is not listed
        {"Quit", {"QuitThis"}},
        {"Save", {"SaveEditor", "SaveLevel"}}, // "E" hangs below "L": the low subtree comes first
        {"Exit", {"Exit", "Exiz"}}, // no equal child: the walk follows the node's high child too
        {"Ex", {"Exit", "Exiz"}},
        {"Z", {}},
        {"Loadx", {}},
        // The whole tree, node before low subtree before equal before high.
        {"", {"Exit", "Exiz", "Hide", "Load", "LoadEditor", "LoadLevel", "Quit", "QuitThis",
              "SaveEditor", "SaveLevel"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(dictionary.Collect(c.prefix), c.keys) << "prefix \"" << c.prefix << "\"";
        EXPECT_EQ(dictionary.GetCandidates(), c.keys);
    }
}

TEST(StringDictionary, HighBytesSortBelowAscii)
{
    teStringDictionary dictionary;
    InsertAll(dictionary, {"b", "\xe9", "a"});
    // Root 'b'; the signed byte 0xE9 is negative, so it lies in the low subtree with 'a'.
    EXPECT_EQ(dictionary.Collect(""), (std::vector<std::string>{"b", "\xe9", "a"}));
    EXPECT_EQ(*dictionary.At("\xe9"), 2);
}

TEST(StringDictionary, VeryLongKeysAreStoredAndFreed)
{
    teStringDictionary dictionary;
    const std::string longKey(200000, 'k');
    const int32_t value = 5;
    dictionary.Insert(longKey.c_str(), &value);
    EXPECT_EQ(*dictionary.At(longKey.c_str()), 5);
    EXPECT_EQ(dictionary.Collect("kk").size(), 1u);
}
