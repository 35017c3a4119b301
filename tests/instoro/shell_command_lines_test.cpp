// The command lines the menus and the drop entries build for Pakelo, what they
// refuse, and the start of a program by them.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "common/outside_names.h"
#include "common/text.h"
#include "setup/associations.h"
#include "setup/library_state.h"
#include "setup/shellty_options.h"
#include "shellext/command_builder.h"
#include "tests/instoro/instoro_test_support.h"
#include "tests/instoro/shell_request_support.h"
#include "tests/support/dialog_robot.h"
#include "tests/support/test_data_object.h"
#include "tests/support/test_paths.h"

static const char ProgramPath[] = "C:\\Program Files\\Pakelo\\Pakelo.exe";

static void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

static std::string DesktopFolder() {
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE);
    std::string folder = path;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

class ShelltyCommandLines : public testing::Test {
protected:
    void SetUp() override {
        RemoveEverythingInstalled();
        ASSERT_TRUE(AssociateExtension(".lzh", 0));
        SetPakeloPath(ProgramPath);
        SetShelltyMode(0x3000F);
        target_ = MakeScratchFolder("shell_target");
        target_.pop_back();
        RecordStarts();
    }
    void TearDown() override {
        ResetShelltyState();
        RemoveEverythingInstalled();
    }

    // Stores the four records as a property page would and clears them in
    // memory: the launch must read them back from the registry.
    static void StoreOptions(const ExtractOptions& sendToExtract, const CompressOptions& sendToCompress,
                             const ExtractOptions& menuExtract, const CompressOptions& menuCompress) {
        SendToExtractOptions = sendToExtract;
        SendToCompressOptions = sendToCompress;
        MenuExtractOptions = menuExtract;
        MenuCompressOptions = menuCompress;
        SaveShelltyOptions();
        SendToExtractOptions = {};
        SendToCompressOptions = {};
        MenuExtractOptions = {};
        MenuCompressOptions = {};
    }

    std::string target_;
};

static ExtractOptions Extract(uint8_t folderMode, uint8_t open, uint8_t ignore, uint8_t place,
                              const char* folder = "") {
    ExtractOptions options = {folderMode, open, ignore, place, ""};
    CopyText(options.Default, folder);
    return options;
}
static CompressOptions Compress(uint8_t type, uint8_t sfx, uint8_t place, const char* folder = "") {
    CompressOptions options = {type, sfx, place, ""};
    CopyText(options.Default, folder);
    return options;
}

// How the request reaches the handler.
enum Road { ContextMenu, RightDrag, DropEntry };

struct Request {
    Road road;
    uint8_t activeClass;  // For a drop entry: 1 extract, 2 compress.
    UINT item;            // The menu item's offset.
    std::vector<std::string> files;
    SelectionForm form = WideNames;
};

// Runs the request through a handler as the shell would; the result of
// InvokeCommand or Drop.
static HRESULT RunRequest(const Request& request, const std::string& target) {
    HRESULT result = E_FAIL;
    if (request.road == DropEntry) {
        IDropTarget* drop = (IDropTarget*)MakeInitialisedHandler(request.activeClass, IID_IDropTarget, {}, "");
        if (!drop) return E_FAIL;
        IPersistFile* file = nullptr;
        drop->QueryInterface(IID_IPersistFile, (void**)&file);
        file->Load(L"C:\\Users\\me\\SendTo\\Pakeloで解凍.PakeloExtract", STGM_READ);
        file->Release();
        IDataObject* data = CreateSelectionObject(request.files, request.form);
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        POINTL point = {0, 0};
        EXPECT_EQ(drop->DragEnter(data, MK_LBUTTON, point, &effect), S_OK);
        EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
        effect = DROPEFFECT_MOVE;
        result = drop->Drop(data, 0, point, &effect);
        EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE) << "nothing moves";
        data->Release();
        drop->Release();
        return result;
    }
    IContextMenu* menu = (IContextMenu*)MakeInitialisedHandler(
        request.road == ContextMenu ? 1 : 2, IID_IContextMenu, request.files, request.road == RightDrag ? target : "", request.form);
    if (!menu) return E_FAIL;
    HMENU popup = CreatePopupMenu();
    if (SUCCEEDED(menu->QueryContextMenu(popup, 0, 1, 100, CMF_NORMAL))) {
        CMINVOKECOMMANDINFO info = {};
        info.cbSize = sizeof info;
        info.lpVerb = MAKEINTRESOURCEA(request.item);
        info.nShow = SW_SHOWNORMAL;
        result = menu->InvokeCommand(&info);
    }
    DestroyMenu(popup);
    menu->Release();
    return result;
}

TEST_F(ShelltyCommandLines, EachRequestBuildsItsCommandLine) {
    const ExtractOptions noExtract = {};
    const CompressOptions noCompress = {};
    struct Case {
        const char* name;
        Request request;
        ExtractOptions sendToExtract;
        CompressOptions sendToCompress;
        ExtractOptions menuExtract;
        CompressOptions menuCompress;
        // After Pakelo's quoted path; {T} is the drag's target folder, {D} the
        // desktop with its backslash.
        const char* expected;
    };
    const Case cases[] = {
        {"menu extract, Pakelo decides the place",
         {ContextMenu, 1, 1, {"C:\\w\\a.lzh", "C:\\w\\b.lzh"}}, Extract(2, 1, 1, 3, "E:\\no\\"), noCompress,
         Extract(1, 0, 1, 0), noCompress, " e# -m1 -o0 -n1 \"C:\\w\\a.lzh\" \"C:\\w\\b.lzh\""},
        {"menu extract beside the archive in a drive's root", {ContextMenu, 1, 1, {"C:\\a.lzh"}}, noExtract,
         noCompress, Extract(0, 0, 0, 2), noCompress, " e# -m0 -o0 -n0 -d\"C:\" \"C:\\a.lzh\""},
        {"menu extract beside the archive, double-byte folder", {ContextMenu, 1, 1, {"C:\\表\\ソ.lzh"}},
         noExtract, noCompress, Extract(0, 0, 0, 2), noCompress, " e# -m0 -o0 -n0 -d\"C:\\表\" \"C:\\表\\ソ.lzh\""},
        {"menu extract to the desktop", {ContextMenu, 1, 1, {"C:\\a.lzh"}}, noExtract, noCompress,
         Extract(1, 1, 0, 1), noCompress, " e# -m1 -o1 -n0 -d\"{D}\" \"C:\\a.lzh\""},
        {"menu extract to the default folder", {ContextMenu, 1, 1, {"C:\\a.lzh"}}, noExtract, noCompress,
         Extract(2, 0, 0, 3, "D:\\解凍先\\"), noCompress, " e# -m2 -o0 -n0 -d\"D:\\解凍先\\\" \"C:\\a.lzh\""},
        {"menu extract, unknown place mode", {ContextMenu, 1, 1, {"C:\\a.lzh"}}, noExtract, noCompress,
         Extract(0, 0, 0, 7, "D:\\x\\"), noCompress, " e# -m0 -o0 -n0 -d\"\" \"C:\\a.lzh\""},
        {"menu extract, archive then a plain file", {ContextMenu, 1, 1, {"C:\\a.lzh", "C:\\b.txt"}}, noExtract,
         noCompress, Extract(0, 0, 0, 0), noCompress, " e# -m0 -o0 -n0 \"C:\\a.lzh\" \"C:\\b.txt\""},
        {"menu test of three archives", {ContextMenu, 1, 2, {"C:\\a.lzh", "C:\\b.lzh", "C:\\c.lzh"}}, noExtract,
         noCompress, Extract(1, 1, 1, 3, "D:\\x\\"), noCompress, " t# \"C:\\a.lzh\" \"C:\\b.lzh\" \"C:\\c.lzh\""},
        {"menu re-compress", {ContextMenu, 1, 3, {"C:\\a.lzh"}}, noExtract, noCompress, Extract(1, 1, 1, 2),
         noCompress, " r# \"C:\\a.lzh\""},
        {"right-drag extract goes to the target", {RightDrag, 2, 0, {"C:\\a.lzh"}}, noExtract, noCompress,
         Extract(2, 1, 0, 3, "D:\\x\\"), noCompress, " e# -m2 -o1 -n0 -d\"{T}\" \"C:\\a.lzh\""},
        {"menu compress as NOA", {ContextMenu, 1, 1, {"C:\\dir\\x.txt", "C:\\dir\\sub"}}, noExtract, noCompress,
         noExtract, Compress(10, 1, 0), " c# -t: -s1 \"C:\\dir\\x.txt\" \"C:\\dir\\sub\""},
        {"menu compress as 777 beside the source", {ContextMenu, 1, 1, {"C:\\dir\\x.txt"}}, noExtract,
         noCompress, noExtract, Compress(11, 0, 2), " c# -t; -s0 -d\"C:\\dir\" \"C:\\dir\\x.txt\""},
        {"menu compress to the default folder", {ContextMenu, 1, 1, {"C:\\dir\\x.txt"}}, noExtract, noCompress,
         noExtract, Compress(1, 0, 3, "F:\\arc"), " c# -t1 -s0 -d\"F:\\arc\" \"C:\\dir\\x.txt\""},
        {"right-drag compress goes to the target", {RightDrag, 2, 0, {"C:\\dir\\x.txt"}}, noExtract, noCompress,
         noExtract, Compress(1, 1, 2), " c# -t1 -s1 -d\"{T}\" \"C:\\dir\\x.txt\""},
        {"extract drop entry uses the drop entries' options", {DropEntry, 1, 0, {"C:\\a.lzh", "C:\\b.txt"}},
         Extract(1, 1, 0, 3, "E:\\x\\"), noCompress, Extract(2, 0, 1, 2), noCompress,
         " e# -m1 -o1 -n0 -d\"E:\\x\\\" \"C:\\a.lzh\" \"C:\\b.txt\""},
        {"compress drop entry, Pakelo decides the place", {DropEntry, 2, 0, {"C:\\dir\\x.txt"}}, noExtract,
         Compress(4, 0, 0, "E:\\x\\"), noExtract, Compress(1, 1, 2), " c# -t4 -s0 \"C:\\dir\\x.txt\""},
        {"extract drop entry, names in the ANSI block", {DropEntry, 1, 0, {"C:\\表\\ソ.lzh"}, AnsiNames},
         Extract(0, 1, 1, 2), noCompress, noExtract, noCompress,
         " e# -m0 -o1 -n1 -d\"C:\\表\" \"C:\\表\\ソ.lzh\""},
        {"compress drop entry to the desktop", {DropEntry, 2, 0, {"C:\\dir\\x.txt"}}, noExtract,
         Compress(0, 0, 1), noExtract, noCompress, " c# -t0 -s0 -d\"{D}\" \"C:\\dir\\x.txt\""},
    };
    for (const Case& c : cases) {
        StoreOptions(c.sendToExtract, c.sendToCompress, c.menuExtract, c.menuCompress);
        RecordStarts();
        EXPECT_EQ(RunRequest(c.request, target_), S_OK) << c.name;
        ASSERT_EQ(RecordedStarts.size(), 1u) << c.name;
        std::string expected = std::string("\"") + ProgramPath + "\"" + c.expected;
        ReplaceAll(&expected, "{T}", target_);
        ReplaceAll(&expected, "{D}", DesktopFolder());
        EXPECT_EQ(RecordedStarts[0].program, ProgramPath) << c.name;
        EXPECT_EQ(RecordedStarts[0].commandLine, expected) << c.name;
    }
}

TEST_F(ShelltyCommandLines, OptionsAreReadAgainAtEveryLaunch) {
    StoreOptions({}, {}, Extract(1, 0, 0, 0), {});
    Request request = {ContextMenu, 1, 1, {"C:\\a.lzh"}};
    ASSERT_EQ(RunRequest(request, target_), S_OK);
    // A page's Apply in between: the next launch sees it at once.
    StoreOptions({}, {}, Extract(2, 1, 1, 3, "D:\\new\\"), {});
    ASSERT_EQ(RunRequest(request, target_), S_OK);
    ASSERT_EQ(RecordedStarts.size(), 2u);
    EXPECT_EQ(RecordedStarts[0].commandLine, std::string("\"") + ProgramPath + "\" e# -m1 -o0 -n0 \"C:\\a.lzh\"");
    EXPECT_EQ(RecordedStarts[1].commandLine,
              std::string("\"") + ProgramPath + "\" e# -m2 -o1 -n1 -d\"D:\\new\\\" \"C:\\a.lzh\"");
}

TEST_F(ShelltyCommandLines, UnsafeOrIncompleteRequestsStartNothing) {
    std::string longName = "C:\\" + std::string(300, 'n') + ".lzh";
    // Enough files of 250 bytes to pass the 65,536 bytes of the command line.
    std::vector<std::string> manyFiles;
    for (int i = 0; i < 270; i++) manyFiles.push_back("C:\\" + std::to_string(1000 + i) + std::string(240, 'f'));
    // 200 of them pass the 32,767 characters Windows gives a command line.
    std::vector<std::string> tooManyToStart(manyFiles.begin(), manyFiles.begin() + 200);
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* program;  // "" for no "path" value.
        ExtractOptions options;
        SelectionForm form;
        bool tellsTheUser;    // A message says why nothing happens.
    };
    const Case cases[] = {
        {"file with a double quote", {"C:\\a.lzh", "C:\\b\" -d\"C:\\Windows\\x.lzh"}, ProgramPath, {}, WideNames, false},
        {"default folder with a double quote", {"C:\\a.lzh"}, ProgramPath,
         Extract(0, 0, 0, 3, "D:\\x\" \"C:\\Windows\\system32\\y.lzh"), WideNames, false},
        {"program path with a double quote", {"C:\\a.lzh"}, "C:\\P\" x.exe", {}, WideNames, false},
        {"no program path", {"C:\\a.lzh"}, "", {}, WideNames, false},
        {"file path too long to read whole", {"C:\\a.lzh", longName}, ProgramPath, {}, WideNames, false},
        {"command line past its buffer", manyFiles, ProgramPath, {}, WideNames, true},
        {"command line past what Windows starts", tooManyToStart, ProgramPath, {}, WideNames, true},
        {"no file list", {"C:\\a.lzh"}, ProgramPath, {}, NoFileList, false},
        {"empty file list", {}, ProgramPath, {}, WideNames, false},
    };
    for (const Case& c : cases) {
        DialogRobot robot;
        if (c.tellsTheUser) robot.Answer(IDOK, "お詫び");
        SetPakeloPath(c.program);
        StoreOptions(c.options, {}, {}, {});
        RecordStarts();
        IDropTarget* drop = (IDropTarget*)MakeInitialisedHandler(1, IID_IDropTarget, {}, "");
        ASSERT_NE(drop, nullptr) << c.name;
        IDataObject* data = CreateSelectionObject(c.files, c.form);
        DWORD effect = DROPEFFECT_MOVE;
        EXPECT_EQ(drop->Drop(data, 0, {0, 0}, &effect), E_INVALIDARG) << c.name;
        EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE) << c.name;
        EXPECT_TRUE(RecordedStarts.empty()) << c.name;
        data->AddRef();
        EXPECT_EQ(data->Release(), 1u) << c.name << ": the drop keeps no reference";
        data->Release();
        drop->Release();
    }
    // The same many files fit when they are fewer.
    manyFiles.resize(120);
    SetPakeloPath(ProgramPath);
    IDropTarget* drop = (IDropTarget*)MakeInitialisedHandler(1, IID_IDropTarget, {}, "");
    IDataObject* data = CreateSelectionObject(manyFiles);
    DWORD effect = 0;
    EXPECT_EQ(drop->Drop(data, 0, {0, 0}, &effect), S_OK);
    ASSERT_EQ(RecordedStarts.size(), 1u);
    EXPECT_LT(RecordedStarts[0].commandLine.size(), CommandLineCapacity);
    data->Release();
    drop->Release();
}

// résumé.zip beside resume.zip: best fit would make the first into the second.
// The command names résumé.zip by its short name, or the request is refused
// with a message naming it; resume.zip is never named.
TEST_F(ShelltyCommandLines, NamesOutsideTheCodePageNeverBecomeLookAlikes) {
    std::string folder = MakeScratchFolder("shell_names");
    std::wstring accented = WideFromAnsi(folder) + L"r\u00E9sum\u00E9.zip";
    ASSERT_TRUE(WriteWholeFileW(accented, "PK"));
    ASSERT_TRUE(WriteWholeFile(folder + "resume.zip", "PK"));
    wchar_t shortPath[MAX_PATH] = L"";
    GetShortPathNameW(accented.c_str(), shortPath, MAX_PATH);
    std::string shortAnsi;
    bool haveShortName = WideToAnsiExact(shortPath, wcslen(shortPath), &shortAnsi);
    struct Case {
        const char* name;
        std::wstring file;
        bool starts;
    };
    const Case cases[] = {
        {"existing file", accented, haveShortName},
        {"no such file, so no short name", L"C:\\nowhere\\caf\u00E9.lzh", false},
    };
    for (const Case& c : cases) {
        SetPakeloPath(ProgramPath);
        StoreOptions({}, {}, {}, {});
        RecordStarts();
        DialogRobot robot;
        if (!c.starts) robot.Answer(IDOK, "お詫び");
        IDropTarget* drop = (IDropTarget*)MakeInitialisedHandler(1, IID_IDropTarget, {}, "");
        ASSERT_NE(drop, nullptr) << c.name;
        IDataObject* data = CreateTestDataObject({{CF_HDROP, WideDropFilesBytes({c.file})}});
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(drop->Drop(data, 0, {0, 0}, &effect), c.starts ? S_OK : E_INVALIDARG) << c.name;
        data->Release();
        drop->Release();
        if (c.starts) {
            ASSERT_EQ(RecordedStarts.size(), 1u) << c.name;
            EXPECT_NE(RecordedStarts[0].commandLine.find("\"" + shortAnsi + "\""), std::string::npos) << c.name;
            EXPECT_EQ(RecordedStarts[0].commandLine.find("resume.zip"), std::string::npos) << c.name;
        } else {
            EXPECT_TRUE(RecordedStarts.empty()) << c.name;
            ASSERT_EQ(robot.Seen().size(), 1u) << c.name;
            EXPECT_NE(robot.Seen()[0].text.find("nowhere"), std::string::npos) << robot.Seen()[0].text;
        }
    }
}

// The program really started: a stand-in for Pakelo in a folder with a blank
// and a double-byte name records the command line it was given.
TEST_F(ShelltyCommandLines, StartsTheProgramByItsQuotedPath) {
    StopRecordingStarts();
    std::string folder = MakeScratchFolder("shell start") + "パケロ 表\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((TestProgramFolder() + "fakes\\echo_args.exe").c_str(), (folder + "Pakelo.exe").c_str(),
                          FALSE));
    SetPakeloPath(folder + "Pakelo.exe");
    std::string record = MakeScratchFolder("shell_start_record") + "line.txt";
    SetEnvironmentVariableA("ECHO_ARGS_COMMAND_LINE", record.c_str());
    StoreOptions({}, Compress(1, 0, 2), {}, {});
    Request request = {DropEntry, 2, 0, {"C:\\src dir\\x.txt", "C:\\src dir\\ソ"}};
    EXPECT_EQ(RunRequest(request, target_), S_OK);
    SetEnvironmentVariableA("ECHO_ARGS_COMMAND_LINE", nullptr);
    std::string line;
    for (int waited = 0; waited < 15000 && !(ReadWholeFile(record, &line) && !line.empty()); waited += 100) Sleep(100);
    EXPECT_EQ(line, "\"" + folder + "Pakelo.exe\" c# -t1 -s0 -d\"C:\\src dir\" \"C:\\src dir\\x.txt\" \"C:\\src dir\\" +
                        "ソ" + "\"");
}
