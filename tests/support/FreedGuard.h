// Objects that fault the moment anything touches them after they are freed. Each one
// lives on pages of its own; its delete takes every access from those pages and never
// hands them out again, so a read or write of the freed object is an access violation
// at once, not a quiet read of stale bytes (or a write into whatever took their place).
// Such a touch is reported with the running test's name and ends the test program:
// nothing that runs after a use after free can be trusted.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace freedguard {

namespace detail {

struct Region {
    uintptr_t Begin = 0, End = 0;
};

inline constexpr int kMaxFreed = 1024;
inline Region freed[kMaxFreed];
inline std::atomic<int> freedCount{0};

inline size_t PagesFor(size_t size) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t page = si.dwPageSize;
    return (size + page - 1) / page * page;
}

inline LONG CALLBACK OnAccessViolation(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const uintptr_t at = r->ExceptionInformation[1];
    const int n = freedCount.load();
    for (int i = 0; i < n; ++i) {
        if (at < freed[i].Begin || at >= freed[i].End) continue;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "\n%s.%s: a freed object was %s at offset %llu\n", test ? test->test_suite_name() : "?",
                     test ? test->name() : "?", r->ExceptionInformation[0] == 1 ? "written" : "read",
                     static_cast<unsigned long long>(at - freed[i].Begin));
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace detail

// Mixed into a test's own class, it frees that class's objects as above.
struct Guarded {
    static void* operator new(size_t size) {
        static const PVOID handler = AddVectoredExceptionHandler(1, detail::OnAccessViolation);
        if (!handler) throw std::bad_alloc();
        void* p = VirtualAlloc(nullptr, detail::PagesFor(size), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p, size_t size) noexcept {
        if (!p) return;
        const int slot = detail::freedCount.load();
        const size_t bytes = detail::PagesFor(size);
        DWORD old = 0;
        if (slot >= detail::kMaxFreed || !VirtualProtect(p, bytes, PAGE_NOACCESS, &old)) {
            std::fprintf(stderr, "freedguard: cannot keep a freed object\n");
            std::abort();
        }
        const auto begin = reinterpret_cast<uintptr_t>(p);
        detail::freed[slot] = {begin, begin + bytes};
        detail::freedCount.store(slot + 1);
    }
};

}  // namespace freedguard
