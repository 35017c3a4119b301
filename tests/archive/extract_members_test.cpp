// Which members the extraction commands hand on: the selected rows, one tree
// folder, and the refusals.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_views.h"
#include "archive/current_archive.h"
#include "archive/extract.h"
#include "archive/extract_commands.h"
#include "common/file_utils.h"
#include "common/text.h"
#include "resources/pakelo/resource_ids.h"
#include "settings/settings.h"
#include "tests/archive/extract_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_paths.h"

namespace {

const FileTree Tree = {
    {"pkg\\", ""},
    {"pkg\\a.txt", "alpha"},
    {"pkg\\sub\\", ""},
    {"pkg\\sub\\b.txt", "beta"},
    {"pkg\\sub\\c d.txt", "gamma with a blank"},
    {"top.txt", "top"},
};

const char SelectionTooLong[] =
    "選択されたファイルが多すぎるため一度に解凍できません\n選択を減らすか、すべて解凍してください";

class ExtractMemberLists : public ExtractSession {
protected:
    void SetUp() override {
        ExtractSession::SetUp();
        Settings.ViewSettings.SortCommand = IDM_SORT_STORAGE_ORDER;
        Settings.ViewSettings.SortReverse = 0;
        Settings.BehaviourSettings.ExtractPlaceMode = 3;
        out = folder + "out\\";
        CopyText(Settings.DefaultExtractFolder, out.c_str());
    }
    void OpenTree() { Open(MakeLzhArchive(folder, "data.lzh", Tree, {"pkg", "top.txt"})); }
    HWND List() { return ArchiveListView(window); }
    // Selects exactly the rows whose name column is one of `names`.
    void SelectRows(const std::vector<std::string>& names) {
        HWND list = List();
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            char name[520] = "";
            ListView_GetItemText(list, row, 0, name, sizeof name);
            for (const std::string& wanted : names)
                if (wanted == name) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // Selects the tree node at the path of texts below the top ({"----", "pkg"}).
    bool SelectNode(const std::vector<std::string>& path) {
        HWND tree = ArchiveTreeView(window);
        HTREEITEM item = TreeView_GetRoot(tree);
        for (size_t depth = 0; depth < path.size(); ++depth) {
            if (depth > 0) item = TreeView_GetChild(tree, item);
            for (; item; item = TreeView_GetNextSibling(tree, item)) {
                char text[260] = "";
                TVITEMA data = {};
                data.mask = TVIF_TEXT;
                data.hItem = item;
                data.pszText = text;
                data.cchTextMax = sizeof text;
                TreeView_GetItem(tree, &data);
                if (path[depth] == text) break;
            }
            if (!item) return false;
        }
        return TreeView_SelectItem(tree, item) != FALSE;
    }
    FileTree Only(const std::vector<std::string>& paths) {
        FileTree result;
        for (const std::string& path : paths) result[path] = Tree.at(path);
        return result;
    }

    std::string out;
};

TEST_F(ExtractMemberLists, SelectedRowsInRowOrder) {
    OpenTree();
    SelectRows({"top.txt", "c d.txt"});
    char list[MemberListCapacity];
    EXPECT_EQ(BuildSelectedMemberList(List(), list, sizeof list), 2);
    EXPECT_STREQ(list, "\"pkg/sub/c d.txt\" \"top.txt\" ");

    ExtractSelectedMembers(window);
    EXPECT_TRUE(TreeEquals(out, Only({"pkg\\", "pkg\\sub\\", "pkg\\sub\\c d.txt", "top.txt"})));
}

TEST_F(ExtractMemberLists, ListThatDoesNotFitIsRefusedWhole) {
    OpenTree();
    SelectRows({"a.txt", "b.txt", "top.txt"});
    // Row order is the storage order jlha chose.
    const std::string whole = "\"pkg/sub/b.txt\" \"pkg/a.txt\" \"top.txt\" ";
    struct Row {
        const char* name;
        size_t capacity;
        int rows;
        const char* list;
    } rows[] = {
        {"exact fit", whole.size() + 1, 3, whole.c_str()},
        {"one byte short", whole.size(), -1, ""},
        {"room for one name only", 14, -1, ""},
    };
    for (const Row& row : rows) {
        char list[MemberListCapacity];
        memset(list, 'x', sizeof list);
        EXPECT_EQ(BuildSelectedMemberList(List(), list, row.capacity), row.rows) << row.name;
        EXPECT_STREQ(list, row.list) << row.name;
    }
}

TEST_F(ExtractMemberLists, SelectionLongerThanTheMemberListIsRefusedWithAMessage) {
    FileTree many;
    for (int i = 0; i < 40; ++i) many["f" + std::to_string(i) + std::string(60, 'n') + ".txt"] = std::to_string(i);
    std::vector<std::string> names;
    for (const auto& [path, content] : many) names.push_back(path);
    Open(MakeLzhArchive(folder, "many.lzh", many, names));
    SelectRows(names);
    ASSERT_EQ(ListView_GetSelectedCount(List()), 40u);

    DialogRobot robot;
    robot.AnswerEverything();
    ExtractSelectedMembers(window);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "お詫び");
    EXPECT_EQ(robot.Seen()[0].text, SelectionTooLong);
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing is extracted";
}

// A double quote in a name would close the quotes early and hand the rest of
// the name to the archiver as switches: such a selection is refused whole.
TEST_F(ExtractMemberLists, NameWithADoubleQuoteIsRefused) {
    const std::string hostile = "a\" -jyc -x0 \"b.txt";
    // Windows makes no such file, so the Linux side does.
    std::string source = UnixPath(folder) + "quoted";
    ASSERT_EQ(RunUnixCommand("mkdir -p '" + source + "' && cd '" + source + "' && echo quoted > '" + hostile +
                             "' && echo plain > plain.txt && jlha a ../quote.lzh '" + hostile +
                             "' plain.txt >/dev/null 2>&1"),
              0);
    Open(folder + "quote.lzh");
    SelectRows({hostile, "plain.txt"});
    ASSERT_EQ(ListView_GetSelectedCount(List()), 2u) << "the listing keeps the name as stored";
    char list[MemberListCapacity];
    EXPECT_EQ(BuildSelectedMemberList(List(), list, sizeof list), MemberListQuoteInName);
    EXPECT_STREQ(list, "");

    DialogRobot robot;
    robot.AnswerEverything();
    ExtractSelectedMembers(window);
    ASSERT_EQ(robot.Seen().size(), 1u) << robot.Describe();
    EXPECT_EQ(robot.Seen()[0].caption, "お詫び");
    EXPECT_EQ(robot.Seen()[0].text, "名前に「\"」を含むファイルは選んで解凍できません\nすべて解凍してください");
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing is extracted";
}

TEST_F(ExtractMemberLists, TreeFolders) {
    OpenTree();
    struct Row {
        std::vector<std::string> node;
        std::vector<std::string> extracted;
    } rows[] = {
        {{"----", "pkg", "sub"}, {"pkg\\", "pkg\\sub\\", "pkg\\sub\\b.txt", "pkg\\sub\\c d.txt"}},
        {{"----", "pkg"}, {"pkg\\", "pkg\\a.txt", "pkg\\sub\\", "pkg\\sub\\b.txt", "pkg\\sub\\c d.txt"}},
        {{"----"}, {"top.txt"}},
        {{"data.lzh"}, {"pkg\\", "pkg\\a.txt", "pkg\\sub\\", "pkg\\sub\\b.txt", "pkg\\sub\\c d.txt", "top.txt"}},
    };
    for (const Row& row : rows) {
        std::string node = row.node.back();
        ASSERT_TRUE(SelectNode(row.node)) << node;
        ExtractTreeFolder(window);
        EXPECT_TRUE(TreeEquals(out, Only(row.extracted))) << node;
        DeleteTree(out.c_str());
    }
    char list[MemberListCapacity];
    ASSERT_EQ(BuildFolderMemberList("pkg/sub", list, sizeof list), 0);
    EXPECT_STREQ(list, "\"pkg/sub/*.*\" ");
    EXPECT_EQ(BuildFolderMemberList("pkg\" -x0 \"sub", list, sizeof list), MemberListQuoteInName);
    EXPECT_STREQ(list, "");
}

TEST_F(ExtractMemberLists, TreeCommandRefusesYz1GcaAndNoa) {
    OpenTree();
    ASSERT_TRUE(SelectNode({"----", "pkg"}));
    for (int format : {7, 9, 10}) {
        CurrentArchive.FormatId = (int8_t)format;
        DialogRobot robot;
        robot.AnswerEverything();
        ExtractTreeFolder(window);
        ASSERT_EQ(robot.Seen().size(), 1u) << format << robot.Describe();
        EXPECT_EQ(robot.Seen()[0].caption, "お詫び") << format;
        EXPECT_EQ(robot.Seen()[0].text, "YZ1&GCA&NOAは未対応です") << format;
        EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << format;
    }
    CurrentArchive.FormatId = 0;
}

}  // namespace
