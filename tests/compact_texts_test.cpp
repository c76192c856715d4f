// The compact texts of the report table: every text must come back byte for byte, whatever its
// length and bytes, through reads, copies, moves and edits.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compact_texts.h"

namespace orv {
namespace {

// Texts on both sides of every change of form: in place up to 7 bytes, one-byte lengths up to
// 255, two-byte lengths up to 65535, four-byte lengths beyond.
std::vector<std::string> boundaryTexts() {
    return {"",
            "1",
            "1234567",
            "12345678",
            std::string("a\0b\xff\x98", 5),
            std::string(255, 'x'),
            std::string(256, 'y'),
            std::string(65535, 'z'),
            std::string(65536, '\xc0')};
}

TEST(CompactText, EveryTextComesBackThroughCopiesMovesAndAssignments) {
    for (const std::string& text : boundaryTexts()) {
        const CompactText held(text);
        EXPECT_EQ(held.view(), text) << text.size();
        EXPECT_EQ(held.size(), text.size());

        CompactText copy(held);
        EXPECT_EQ(copy, text);
        CompactText moved(std::move(copy));
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty());  // a moved-from text is empty and usable

        // Assigning over each other form releases the old text and keeps the new one.
        for (const std::string& before : boundaryTexts()) {
            CompactText target(before);
            target = held;
            EXPECT_EQ(target, text) << before.size() << " <- " << text.size();
            CompactText source(before);
            target = std::move(source);
            EXPECT_EQ(target, before);
        }
    }
}

TEST(CompactText, ReadsAsAStringWhereOneIsWanted) {
    const CompactText caption = "6998";
    const std::string asString = caption;
    EXPECT_EQ(asString, "6998");
    EXPECT_EQ(std::stoi(caption), 6998);
    EXPECT_TRUE(caption == std::string_view("6998"));
    EXPECT_FALSE(caption == "699");
}

TEST(CellTexts, EveryListComesBackWhateverTheWidthOfItsLengths) {
    const std::vector<std::string> all = boundaryTexts();
    const std::vector<std::vector<std::string>> lists = {
        {},
        {""},
        {" ", "", " "},
        {"2013-05-01", "08:00:00", "010aaa", "", "-5"},
        all,
        {all[5], all[1]},
        {all[6], all[0], all[1]},
        {all[7], all[4]},
        {all[8], all[0]},
    };
    for (const std::vector<std::string>& texts : lists) {
        const CellTexts list(texts);
        ASSERT_EQ(list.size(), texts.size());
        EXPECT_EQ(list.empty(), texts.empty());
        EXPECT_EQ(list, texts);
        EXPECT_EQ(list.strings(), texts);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(list[i], texts[i]) << i;
            EXPECT_EQ(list.at(i), texts[i]) << i;
        }
        // Iterators walk forwards and backwards to the same texts.
        std::vector<std::string> backwards;
        for (auto at = list.end(); at != list.begin();) {
            backwards.emplace_back(*--at);
        }
        EXPECT_EQ(std::vector<std::string>(backwards.rbegin(), backwards.rend()), texts);
        EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(texts.size()));

        const CellTexts copy(list);
        EXPECT_EQ(copy, list);
        CellTexts assigned{"old"};
        assigned = list;
        EXPECT_EQ(assigned, texts);
        CellTexts moved(std::move(assigned));
        EXPECT_EQ(moved, texts);
    }
}

TEST(CellTexts, EditsChangeOnlyWhatTheySay) {
    const std::string longText(300, 'L');
    CellTexts list{"a", "bb", "ccc"};

    list.set(1, longText);  // the lengths widen
    EXPECT_EQ(list, (std::vector<std::string>{"a", longText, "ccc"}));
    list.set(1, "b");  // and narrow again
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "ccc"}));

    // A text of the list itself may be set into it: the old block lives until the new is made.
    list.set(0, list[2]);
    EXPECT_EQ(list, (std::vector<std::string>{"ccc", "b", "ccc"}));

    const std::string_view replacements[] = {"x", "y", "past the end"};
    list.replace(1, replacements);
    EXPECT_EQ(list, (std::vector<std::string>{"ccc", "x", "y"}));

    list.resize(5);
    EXPECT_EQ(list, (std::vector<std::string>{"ccc", "x", "y", "", ""}));
    list.resize(2);
    EXPECT_EQ(list, (std::vector<std::string>{"ccc", "x"}));
    list.push_back("z");
    EXPECT_EQ(list, (std::vector<std::string>{"ccc", "x", "z"}));
    list.assign(2, " ");
    EXPECT_EQ(list, (std::vector<std::string>{" ", " "}));
    list = {"one"};
    EXPECT_EQ(list, (std::vector<std::string>{"one"}));
    list.resize(0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

TEST(CellTexts, RefusesWhatItCannotHold) {
    const CellTexts list{"a"};
    EXPECT_THROW(static_cast<void>(list.at(1)), std::out_of_range);
    EXPECT_THROW(CellTexts().at(0), std::out_of_range);

    CellTexts tooMany;
    EXPECT_NO_THROW(tooMany.assign(CellTexts::kMaxSize, "t"));
    EXPECT_EQ(tooMany.size(), CellTexts::kMaxSize);
    EXPECT_THROW(tooMany.push_back("t"), std::length_error);
    EXPECT_EQ(tooMany.size(), CellTexts::kMaxSize);  // unchanged by the refusal
}

TEST(CellTexts, PackedListsLiveOnWhateverBecomesOfThePackerAndEachOther) {
    // Enough rows to fill several shared slabs, and one list too big to share one.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back({std::to_string(i), "2013-05-01", std::string(i % 40, 'x'), ""});
    }
    rows.push_back({std::string(20000, 'b'), "big"});

    std::vector<CellTexts> lists;
    {
        CellTexts::Packer packer;
        for (const std::vector<std::string>& row : rows) {
            const std::vector<std::string_view> views(row.begin(), row.end());
            lists.push_back(packer.pack(views));
        }
        EXPECT_TRUE(packer.pack({}).empty());
    }  // the packer goes first

    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(lists[i], rows[i]) << i;
    }
    // Copies, edits and moves of packed lists, and the lists going in an odd order.
    const CellTexts copy = lists[5];
    const std::vector<std::string> before = rows[5];
    lists[5].set(0, "changed");
    rows[5][0] = "changed";
    EXPECT_EQ(lists[5], rows[5]);
    EXPECT_EQ(copy, before);
    CellTexts moved = std::move(lists[7]);
    EXPECT_EQ(moved, rows[7]);
    for (std::size_t i = 0; i < lists.size(); i += 2) {
        lists[i] = CellTexts();
    }
    for (std::size_t i = 1; i < lists.size(); i += 2) {
        if (i != 7) {
            EXPECT_EQ(lists[i], rows[i]) << i;
        }
    }
    lists.clear();
    EXPECT_EQ(moved, rows[7]);
    EXPECT_EQ(copy, before);
}

}  // namespace
}  // namespace orv
