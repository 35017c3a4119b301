// Finding plug-ins at start-up, the plug-in pop-up, the information box and the
// menu call, with Pakelo started inside the test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "plugins/plugin_manager.h"
#include "resources/pakelo/resource_ids.h"
#include "tests/plugins/plugin_fixture.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/menu_dump.h"
#include "tests/support/pakelo/pakelo_session.h"
#include "tests/support/test_paths.h"

namespace {

const char InfoItem[] = "separator\n206 \"導入されているプラグインの情報表示\"\n";
const char InfoCaption[] = "プラグインインフォーメーション";

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (int i = 0; i < PluginTable.count; ++i) names.push_back(PluginTable.fileNames[i]);
    return names;
}

int Position(const std::vector<std::string>& names, const std::string& name) {
    return (int)(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(PluginManager, StartUpRegistersWhatCanListOrAsksForAMenuEntry) {
    PluginFolder folder(TestName());
    ASSERT_TRUE(folder.Add("test_plugin", "listing.pkp", "name=一覧だけ\nstartup=0\n"));
    ASSERT_TRUE(folder.Add("test_plugin", "menu.pkp", "name=メニュー付き\n"));
    ASSERT_TRUE(folder.Add("test_plugin_no_menu", "no_menu.pkp"));
    ASSERT_TRUE(folder.Add("test_plugin_no_version", "no_version.pkp"));
    ASSERT_TRUE(folder.Add("test_plugin_menu_only", "declines.pkp", "startup=0\n"));
    ASSERT_TRUE(folder.Add("test_plugin", std::string(61, 'n') + ".pkp"));  // 65 characters: no slot fits.
    ASSERT_TRUE(WriteWholeFile(folder.plugins() + "broken.pkp", "not a library"));
    std::vector<std::string> order = folder.SearchOrder();
    std::vector<std::string> expected;
    for (const std::string& name : order)
        if (name == "listing.pkp" || name == "menu.pkp" || name == "no_menu.pkp") expected.push_back(name);

    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder.program()), StartupContinues);
    HWND window = pakelo.window();
    EXPECT_EQ(TableNames(), expected) << "the eligible plug-ins in the order the search found them";
    int menuNumber = Position(expected, "menu.pkp");
    EXPECT_EQ(DescribeMenu(PluginPopup(window)),
              std::to_string(IDM_PLUGIN_FIRST + menuNumber) + " \"メニュー付き\"\n" + InfoItem)
        << "only the plug-in that asked gets an entry, numbered by its slot";

    std::vector<std::string> startUp = {"StartUp\t" + HandleText(window)};
    EXPECT_EQ(folder.LogLines("listing.pkp"), startUp) << "asked, declined, still registered for listing";
    EXPECT_EQ(folder.Calls("menu.pkp"), std::vector<std::string>({"StartUp", "QuestionName"}));
    EXPECT_EQ(folder.LogLines("declines.pkp"), startUp) << "asked, declined, nothing to list: not registered";
    EXPECT_TRUE(folder.Calls("no_menu.pkp").empty()) << "without a menu call it is never asked at start-up";
    EXPECT_TRUE(folder.Calls("no_version.pkp").empty()) << "a required export is missing";
    EXPECT_TRUE(folder.Calls(std::string(61, 'n') + ".pkp").empty());
    EXPECT_EQ(pakelo.Close(), 1);
}

TEST(PluginManager, AListingPluginFoundFirstPushesTheMenuEntryToTheNextNumber) {
    PluginFolder folder(TestName());
    ASSERT_TRUE(folder.Add("test_plugin", "one.pkp"));
    ASSERT_TRUE(folder.Add("test_plugin", "two.pkp"));
    std::vector<std::string> order = folder.SearchOrder();
    ASSERT_EQ(order.size(), 2u);
    ASSERT_TRUE(folder.WriteSettings(order[0], "name=first\nstartup=0\n"));
    ASSERT_TRUE(folder.WriteSettings(order[1], "name=second\n"));

    PakeloSession pakelo;
    ASSERT_EQ(pakelo.Start(folder.program()), StartupContinues);
    HWND window = pakelo.window();
    EXPECT_EQ(DescribeMenu(PluginPopup(window)), std::string("201 \"second\"\n") + InfoItem);
    folder.ClearLog(order[0]);
    folder.ClearLog(order[1]);
    SendMessageA(window, WM_COMMAND, IDM_PLUGIN_FIRST + 1, 0);
    EXPECT_EQ(folder.LogLines(order[1]),
              std::vector<std::string>({"PluginMenu\t" + HandleText(window) + "\t0\t\thidden"}))
        << "called with the window hidden and no archive open";
    EXPECT_TRUE(folder.Calls(order[0]).empty());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(BusyState, 0);
    EXPECT_EQ(pakelo.Close(), 1);
}

// Version 5 is "    0.05"; names are cut to the 63 characters allowed.
TEST(PluginManager, InformationBoxListsEveryRegisteredPlugin) {
    const std::string longName(70, 'L');
    struct Plugin {
        std::string fileName, settings, line;
    };
    struct Row {
        const char* label;
        std::vector<Plugin> plugins;
        std::string removedAfterStart;
        bool beside;  // In ProgramFolder itself, without a "plugin" folder.
    } rows[] = {
        {"empty plug-in folder", {}, "", false},
        {"three, one removed after start-up",
         {{"a.pkp", "name=alpha\nversion=5\nstartup=0\n", "Version    0.05  alpha\n"},
          {"b.pkp", "name=" + longName + "\nversion=12345\nstartup=0\n",
           "Version  123.45  " + std::string(63, 'L') + "\n"},
          {"c.pkp", "name=gamma\nversion=150\nstartup=0\n", ""}},
         "c.pkp", false},
        {"no plug-in folder", {{"d.pkp", "name=delta\nstartup=0\n", "Version    1.50  delta\n"}}, "", true},
    };
    for (const Row& row : rows) {
        PluginFolder folder(std::string("info_") + std::to_string(&row - rows));
        std::string target = folder.plugins();
        if (row.beside) {
            RemoveDirectoryA(folder.plugins().c_str());
            target = folder.program();
        }
        for (const Plugin& plugin : row.plugins) {
            ASSERT_TRUE(CopyFileA((TestProgramFolder() + "fakes\\test_plugin.pkp").c_str(),
                                  (target + plugin.fileName).c_str(), FALSE))
                << row.label;
            ASSERT_TRUE(WriteWholeFile(target + plugin.fileName.substr(0, plugin.fileName.size() - 4) + ".cfg",
                                       plugin.settings))
                << row.label;
        }
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder.program()), StartupContinues) << row.label;
        EXPECT_EQ(DescribeMenu(PluginPopup(pakelo.window())), InfoItem) << row.label;
        if (!row.removedAfterStart.empty()) DeleteFileA((target + row.removedAfterStart).c_str());

        std::string expected;
        for (int i = 0; i < PluginTable.count; ++i)
            for (const Plugin& plugin : row.plugins)
                if (plugin.fileName == PluginTable.fileNames[i]) expected += plugin.line;
        expected += "\n\n合計 " + std::to_string(row.plugins.size()) + " 個のプラグインが導入されてます";
        DialogRobot robot;
        robot.Answer(IDOK, InfoCaption);
        SendMessageA(pakelo.window(), WM_COMMAND, IDM_PLUGIN_INFO, 0);
        ASSERT_EQ(robot.Seen().size(), 1u) << row.label;
        EXPECT_EQ(robot.Seen()[0].text, expected) << row.label;
        EXPECT_EQ(BusyState, 0) << row.label;
        EXPECT_EQ(pakelo.Close(), 1) << row.label;
    }
}

TEST(PluginManager, MenuEntryOfAPluginThatChangedSinceStartUpIsReported) {
    struct Row {
        const char* label;
        const char* replacement;  // Variant copied over it after start-up; null: removed.
        const char* caption;
        const char* text;
    } rows[] = {
        {"removed", nullptr, "menu.pkp", "プラグインがロードできません"},
        {"lost its menu call", "test_plugin_no_menu", "メニュー付き", "プラグインが開始できません"},
    };
    for (const Row& row : rows) {
        PluginFolder folder(std::string("changed_") + std::to_string(&row - rows));
        ASSERT_TRUE(folder.Add("test_plugin", "menu.pkp", "name=メニュー付き\n")) << row.label;
        PakeloSession pakelo;
        ASSERT_EQ(pakelo.Start(folder.program()), StartupContinues) << row.label;
        if (row.replacement)
            ASSERT_TRUE(folder.Add(row.replacement, "menu.pkp", "name=メニュー付き\n")) << row.label;
        else
            ASSERT_TRUE(folder.Remove("menu.pkp")) << row.label;
        folder.ClearLog("menu.pkp");
        DialogRobot robot;
        robot.Answer(IDOK, row.caption, row.text);
        SendMessageA(pakelo.window(), WM_COMMAND, IDM_PLUGIN_FIRST, 0);
        EXPECT_EQ(robot.Seen().size(), 1u) << row.label;
        EXPECT_EQ(robot.Pending(), 0u) << row.label;
        EXPECT_TRUE(folder.Calls("menu.pkp").empty()) << row.label;
        EXPECT_TRUE(IsWindowVisible(pakelo.window())) << row.label;
        EXPECT_EQ(pakelo.Close(), 1) << row.label;
    }
}

}  // namespace
