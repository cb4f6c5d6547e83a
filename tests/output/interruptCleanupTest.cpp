#include "output/interruptCleanup.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The death test's child runs the test again from its start: the folder of
// the temporaries is made by the parent alone and handed down in the
// environment, so that the parent looks at the files its child made.
class InterruptCleanupDeathTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* inherited = std::getenv("CORVEL_INTERRUPT_TEST_FOLDER");
        if (inherited != nullptr) {
            directory = inherited;
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "corvelTest.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        made = true;
        setenv("CORVEL_INTERRUPT_TEST_FOLDER", pattern.c_str(), 1);
    }
    void TearDown() override
    {
        if (!made)
            return;
        unsetenv("CORVEL_INTERRUPT_TEST_FOLDER");
        fs::remove_all(directory);
    }

    std::string file(const std::string& name) const { return (directory / name).string(); }

    fs::path directory;
    bool made = false;
};

// In the death test's child: the cleanup installed, a registered temporary made.
void startWithATemporary(const std::string& path)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    installInterruptCleanup();
    CInterruptBlock block;
    std::ofstream(path) << "half";
    registerTemporary(path.c_str());
}

// A fault signal that another process sends is a request to stop: the
// temporary goes and the process ends by that signal.
TEST_F(InterruptCleanupDeathTest, AFaultSignalSentByAProcessRemovesTheTemporaries)
{
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE("signal " + std::to_string(fault));
        const std::string path = file(".corvel-sent" + std::to_string(fault));
        EXPECT_EXIT(
            {
                startWithATemporary(path);
                kill(getpid(), fault);
                for (;;)
                    pause();
            },
            testing::KilledBySignal(fault), "");
        EXPECT_FALSE(fs::exists(path)) << path;
    }
}

// A real fault is not a request: it goes on to the default (a core dump) or
// to a sanitizer's report, as without the cleanup.
TEST_F(InterruptCleanupDeathTest, ARealFaultEndsAsItWouldWithoutTheCleanup)
{
    const std::string path = file(".corvel-fault");
    // Not null, which the undefined behaviour sanitizer would report before the store faults; read
    // at run time, so that no compiler sees where it points.
    volatile std::uintptr_t unmappedAddress = 64;
    EXPECT_EXIT(
        {
            startWithATemporary(path);
            __builtin_trap();
        },
        testing::KilledBySignal(SIGILL), "");
#ifdef CORVEL_SANITIZE
    EXPECT_EXIT(
        {
            startWithATemporary(path);
            *reinterpret_cast<volatile int*>(std::uintptr_t(unmappedAddress)) = 1;
        },
        testing::ExitedWithCode(1), "AddressSanitizer: SEGV");
#else
    EXPECT_EXIT(
        {
            startWithATemporary(path);
            *reinterpret_cast<volatile int*>(std::uintptr_t(unmappedAddress)) = 1;
        },
        testing::KilledBySignal(SIGSEGV), "");
#endif
}

}  // namespace
