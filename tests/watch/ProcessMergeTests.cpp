#include "ProcessList.h"
#include "Win32Watch.h"
#include "WatchStart.h"

#include <gtest/gtest.h>

namespace {

HWND W(uintptr_t v) { return reinterpret_cast<HWND>(v); }
HANDLE H(uintptr_t v) { return reinterpret_cast<HANDLE>(v); }

ProcessObservation Opened(const wchar_t* name, uint32_t pid, HWND window = nullptr, const wchar_t* path = L"") {
    ProcessObservation p;
    p.ImageName = name;
    p.ProcessId = pid;
    p.Opened = true;
    p.Handle = H(pid + 1000);
    p.Window = window;
    p.ModulePath = path;
    return p;
}

ProcessObservation Closed(const wchar_t* name, uint32_t pid, HWND window) {
    ProcessObservation p;
    p.ImageName = name;
    p.ProcessId = pid;
    p.Window = window;
    return p;
}

TEST(MergeProcessTest, OneEntryPerNameTheLaterProcessWins) {
    std::vector<ProcessEntry> list;
    MergeProcess(list, Opened(L"Editor.exe", 10, W(0x10), L"C:\\A\\Editor.exe"));
    MergeProcess(list, Opened(L"svchost.exe", 11));
    MergeProcess(list, Opened(L"EDITOR.EXE", 12, nullptr, L""));
    ASSERT_EQ(list.size(), 2u);
    const ProcessEntry& e = list[0];
    EXPECT_EQ(e.ImageName.std(), L"EDITOR.EXE");
    EXPECT_EQ(e.ProcessId, 12u);
    EXPECT_EQ(e.ProcessHandle, H(1012));
    EXPECT_EQ(e.Window, W(0x10));  // the later one has none: the earlier window stays
    EXPECT_EQ(e.ModulePath.std(), L"C:\\A\\Editor.exe");
    EXPECT_EQ(list[1].ImageName.std(), L"svchost.exe");
}

TEST(MergeProcessTest, UnopenedProcessAppearsOnlyThroughItsWindow) {
    std::vector<ProcessEntry> list;
    MergeProcess(list, Closed(L"service.exe", 4, nullptr));
    EXPECT_TRUE(list.empty());

    MergeProcess(list, Closed(L"admin.exe", 5, W(0x50)));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ModulePath.std(), L"");
    EXPECT_EQ(list[0].Window, W(0x50));

    // An openable process of the same name supplies the path; a later unopened one
    // takes name, id and window but keeps that path.
    MergeProcess(list, Opened(L"admin.exe", 6, nullptr, L"C:\\P\\admin.exe"));
    MergeProcess(list, Closed(L"Admin.exe", 7, W(0x70)));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ImageName.std(), L"Admin.exe");
    EXPECT_EQ(list[0].ProcessId, 7u);
    EXPECT_EQ(list[0].Window, W(0x70));
    EXPECT_EQ(list[0].ModulePath.std(), L"C:\\P\\admin.exe");

    // Without a window the unopened process changes nothing.
    MergeProcess(list, Closed(L"ADMIN.EXE", 8, nullptr));
    EXPECT_EQ(list[0].ProcessId, 7u);
}

// One merger over a whole walk: each name finds its entry again, and names that the
// user's locale tells apart stay apart, whatever their letters.
TEST(ProcessListMergerTest, NamesMeetTheirEntryIgnoringCaseOnly) {
    const struct {
        const wchar_t* first;
        const wchar_t* later;
        bool same;
    } table[] = {
        {L"editor.exe", L"EDITOR.EXE", true},
        {L"\u00c4pfel.exe", L"\u00e4PFEL.EXE", true},      // Latin letters beyond ASCII
        {L"\uff21\uff22.exe", L"\uff41\uff42.exe", true},  // full-width letters
        {L"ABC.exe", L"\uff21\uff22\uff23.exe", false},    // only the width differs
        {L"abc.exe", L"\uff21\uff22\uff23.exe", false},    // width and case
        {L"\u30a2.exe", L"\uff71.exe", false},              // katakana, half-width
        {L"\u30a2.exe", L"\u3042.exe", false},              // katakana, hiragana
        {L"r\u00e9sum\u00e9.exe", L"resume.exe", false},
        {L"a.exe", L"a.ex", false},
        {L"", L"", true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(UnicodeString(c.first).ToUtf8() + " / " + UnicodeString(c.later).ToUtf8());
        std::vector<ProcessEntry> list;
        ProcessListMerger merger(list);
        merger.Add(Opened(c.first, 1, nullptr, L"C:\\first"));
        merger.Add(Opened(L"other.exe", 2));
        merger.Add(Opened(c.later, 3));
        ASSERT_EQ(list.size(), c.same ? 2u : 3u);
        EXPECT_EQ(list[0].ImageName.std(), c.same ? c.later : c.first);
        EXPECT_EQ(list[0].ProcessId, c.same ? 3u : 1u);
        EXPECT_EQ(list[0].ModulePath.std(), L"C:\\first");
        EXPECT_EQ(SameText(c.first, c.later), c.same);
        // The watch's "is it running" asks the same question (of a name, never of none).
        EXPECT_EQ(CountRunning(std::vector<SnapshotProcess>{{c.first, 1}}, c.later), c.same && *c.later ? 1 : 0);
    }
}

// What the watch counts as running follows the list: another user's process (one this
// program cannot open) only with a window of its own; windows are asked only for those.
TEST(ListedProcessesTest, UnopenedProcessesCountOnlyWithAWindow) {
    const std::vector<SnapshotProcess> all{
        {L"mine.exe", 1}, {L"theirs.exe", 2}, {L"service.exe", 3}, {L"mine.exe", 4}, {L"admin.exe", 5}};
    std::vector<uint32_t> askedForWindow;
    const auto listed = ListedProcesses(
        all, [](uint32_t pid) { return pid == 1 || pid == 4; },
        [&](uint32_t pid) {
            askedForWindow.push_back(pid);
            return pid == 5;
        });
    std::vector<uint32_t> ids;
    for (const SnapshotProcess& p : listed) ids.push_back(p.ProcessId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 4, 5}));
    EXPECT_EQ(askedForWindow, (std::vector<uint32_t>{2, 3, 5}));
    EXPECT_EQ(CountRunning(listed, L"theirs.exe"), 0);
    EXPECT_EQ(CountRunning(listed, L"MINE.EXE"), 2);
}

// Windows names the instances of one program "name", "name#1", "name#2", ...
TEST(ProcessCounterPathTest, FirstInstanceHasNoIndexTheOthersTheirNumber) {
    EXPECT_EQ(ProcessCounterPath(L"notepad", 0).std(), L"\\Process(notepad)\\% Processor Time");
    EXPECT_EQ(ProcessCounterPath(L"notepad", 1).std(), L"\\Process(notepad#1)\\% Processor Time");
    EXPECT_EQ(ProcessCounterPath(L"notepad", 2).std(), L"\\Process(notepad#2)\\% Processor Time");
    EXPECT_EQ(ProcessCounterPath(L"a%sb%d", 12).std(), L"\\Process(a%sb%d#12)\\% Processor Time");
}

TEST(TaskkillCommandLineTest, FullPathAndTheNameAsOneQuotedArgument) {
    EXPECT_EQ(TaskkillCommandLine(L"C:\\windows\\system32", L"a b&c.exe").std(),
              L"\"C:\\windows\\system32\\taskkill.exe\" /F /IM \"a b&c.exe\"");
    EXPECT_EQ(TaskkillCommandLine(L"C:\\windows\\system32\\", L"x.exe").std(),
              L"\"C:\\windows\\system32\\taskkill.exe\" /F /IM \"x.exe\"");
}

TEST(TaskkillCommandLineTest, RefusesNamesThatWouldBreakOutOfTheArgument) {
    for (const wchar_t* name : {L"", L"a\".exe", L"x.exe\" /IM \"y.exe", L"a\tb.exe", L"a\nb.exe"})
        EXPECT_TRUE(TaskkillCommandLine(L"C:\\windows\\system32", name).IsEmpty()) << name;
}

}  // namespace
