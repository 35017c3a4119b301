#pragma once
#include <windows.h>

#include <string>

// A menu as text, one line per item, two blanks of indent per level:
//     popup "システム(&S)"
//       40011 "書庫を開く..."
//       40010 "書庫を閉じる" greyed
//       separator
// with " greyed" and " checked" after items in that state. Tests compare it
// with the expected text as a whole, so a failure shows every difference.
std::string DescribeMenu(HMENU menu);
// Menus of another process cannot be read under Wine: this loads the menu
// resource from the program file as data and describes it.
std::string DescribeMenuResource(const std::string& programFile, int menuId);
