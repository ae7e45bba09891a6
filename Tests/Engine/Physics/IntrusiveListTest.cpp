/*
 * Checks a doubly linked list whose links live inside its nodes, both in normal erasing and in
 * misuse. Misuse shows up as message boxes, which the fixture answers without a user and counts
 * from a baseline taken in SetUp. A refused call must also leave both lists linked as they were.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Physics/IntrusiveList.h"
#include "Platform/Win32/MessageBox.h"

namespace
{
struct Node
{
    int value;
    Node* next = nullptr;
    Node* prev = nullptr;
};

std::vector<int> Values(const teIntrusiveList<Node>& list)
{
    std::vector<int> out;
    for (Node* n = list.head; n; n = n->next)
        out.push_back(n->value);
    return out;
}

class IntrusiveListTest : public ::testing::Test
{
protected:
    Node nodes[4] = {{0}, {1}, {2}, {3}};
    teIntrusiveList<Node> list;
    int reportsBefore = 0;

    void SetUp() override
    {
        WinSetHeadlessMessageBoxAnswer(IDRETRY); // Continue: keep the sites reporting
        reportsBefore = WinMessageBoxCount();
        // nodes[3] stays out so that a test can put it into another list.
        for (int i = 0; i < 3; ++i)
            list.push_back(&nodes[i]);
    }
    void TearDown() override { WinSetHeadlessMessageBoxAnswer(0); }
    int Reports() const { return WinMessageBoxCount() - reportsBefore; }
};

TEST_F(IntrusiveListTest, ErasesFromEveryPosition)
{
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(list.erase(&nodes[1]));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(nodes[1].next, nullptr);
    EXPECT_EQ(nodes[1].prev, nullptr);
    EXPECT_TRUE(list.erase(&nodes[2]));
    EXPECT_EQ(list.tail, &nodes[0]);
    // An erased node can be appended again without a report.
    list.push_back(&nodes[1]);
    EXPECT_TRUE(list.erase(&nodes[0]));
    EXPECT_EQ(list.head, &nodes[1]);
    EXPECT_TRUE(list.erase(&nodes[1]));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(Reports(), 0);
}

TEST_F(IntrusiveListTest, MisuseIsReportedAndLeavesTheListLinked)
{
    list.push_back(&nodes[1]); // already in the list
    EXPECT_EQ(Reports(), 1);
    EXPECT_NE(WinLastMessageBox().text.find(L"Object is already contained in a list!"), std::wstring::npos);

    teIntrusiveList<Node> other;
    other.push_back(&nodes[3]);
    // As a sole element its next and prev are both null, just like a free node's, so the links
    // alone cannot show where it belongs.
    EXPECT_FALSE(list.erase(&nodes[3])); // the only element of another list
    Node a{10}, b{11};
    other.push_back(&a);
    other.push_back(&b);
    EXPECT_FALSE(list.erase(&b)); // the last of another list
    EXPECT_FALSE(list.erase(&nodes[3])); // the first of another list
    // One report comes from the repeated push_back and at least one from each of the three refused
    // erases.
    EXPECT_GE(Reports(), 4);
    EXPECT_NE(WinLastMessageBox().text.find(L"Object not contained in list!"), std::wstring::npos);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Values(other), (std::vector<int>{3, 10, 11}));
}
} // namespace
