#include "base/registry/Regtree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A stored text with one key per level, each holding its level as a value,
// and a second top-level key after the deep branch.
std::string DeepText(size_t levels)
{
    std::string text = "quelmont-settings 1\n";
    for (size_t level = 1; level <= levels; ++level)
        text += "K" + std::to_string(level) + " k\nV level=" + std::to_string(level) + "\n";
    return text + "K1 later\nV seen=1\nend\n";
}

// Levels below `key` along its first sub-keys.
size_t DepthBelow(const qm::RegKey& key)
{
    size_t depth = 0;
    for (const qm::RegKey* k = &key; !k->Children().empty(); k = &k->Children().front())
        ++depth;
    return depth;
}

const qm::RegKey* Deepest(const qm::RegKey& root)
{
    const qm::RegKey* key = root.Child("k");
    while (key && !key->Children().empty())
        key = &key->Children().front();
    return key;
}

TEST(RegTreeDepthTest, TextDeeperThanTheLimitIsDamagedAndKeptToTheLimit)
{
    struct Case {
        size_t levels;
        bool complete;
    };
    for (const Case& c : {Case{qm::kMaxRegDepth, true}, Case{600, false}, Case{50000, false}}) {
        qm::RegKey root;
        EXPECT_EQ(qm::ParseRegTree(DeepText(c.levels), root), c.complete) << c.levels;
        ASSERT_NE(Deepest(root), nullptr);
        EXPECT_EQ(DepthBelow(*root.Child("k")) + 1, qm::kMaxRegDepth) << c.levels;
        // Values of the keys left out do not land on the deepest key kept.
        ASSERT_EQ(Deepest(root)->Values().size(), 1u);
        EXPECT_EQ(*Deepest(root)->Value("level"), std::to_string(qm::kMaxRegDepth));
        ASSERT_NE(root.Child("later"), nullptr) << c.levels;
        EXPECT_NE(root.Child("later")->Value("seen"), nullptr);
        // What was kept stores and reads back whole.
        qm::RegKey again;
        EXPECT_TRUE(qm::ParseRegTree(qm::SerializeRegTree(root), again));
    }
}

qm::RegPath PathOfLevels(size_t levels, const std::string& name = "k")
{
    return qm::RegPath(levels, name);
}

TEST(RegTreeDepthTest, ChangesBelowTheLimitAreRefusedAndLeaveTheTree)
{
    using qm::RegChange;
    const size_t limit = qm::kMaxRegDepth;
    const qm::RegPath atLimit = PathOfLevels(limit), belowLimit = PathOfLevels(limit + 1);
    // "src" holds two levels of sub-keys.
    const qm::RegPath moveToLimit = PathOfLevels(limit - 2, "t"),
                      moveBelowLimit = PathOfLevels(limit - 1, "t");
    struct Case {
        const char* name;
        RegChange change;
        qm::RegPath made; // the deepest key the change makes; empty when refused
    };
    const Case cases[] = {
        {"create at the limit", {RegChange::CreateKey, atLimit, {}, {}, {}}, atLimit},
        {"create below it", {RegChange::CreateKey, belowLimit, {}, {}, {}}, {}},
        {"value at the limit", {RegChange::SetValue, atLimit, {}, "v", "1"}, atLimit},
        {"value below it", {RegChange::SetValue, belowLimit, {}, "v", "1"}, {}},
        {"move to the limit",
         {RegChange::MoveKey, {"src"}, moveToLimit, {}, {}},
         qm::Concat(moveToLimit, {"a", "b"})},
        {"move below it", {RegChange::MoveKey, {"src"}, moveBelowLimit, {}, {}}, {}},
    };
    for (const Case& c : cases) {
        qm::RegKey root;
        root.FindOrCreate({"src", "a", "b"}).SetValue("v", "1");
        const std::string before = qm::SerializeRegTree(root);
        EXPECT_EQ(qm::ApplyRegChange(root, c.change), !c.made.empty()) << c.name;
        if (c.made.empty())
            EXPECT_EQ(qm::SerializeRegTree(root), before) << c.name;
        else
            EXPECT_NE(root.Find(c.made), nullptr) << c.name;
    }
}

} // namespace
