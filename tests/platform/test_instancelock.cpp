// The lock of the data folder between real processes: a child process takes
// it, the test process finds it taken, and gets it once the child has ended,
// however it ended.
#include "platform/instancelock.h"
#include "tempdir.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelbrin;
using kelbrin::test::TempDir;

namespace {

char code(FolderLock lock)
{
    switch (lock) {
    case FolderLock::Taken:
        return 'T';
    case FolderLock::Busy:
        return 'B';
    case FolderLock::Unavailable:
        return 'U';
    }
    return '?';
}

// A child process with a lock service of its own: it runs `body` with it,
// reports the body's answer, and then keeps running (and holding whatever it
// took) until the test lets it end or kills it.
class Child {
public:
    explicit Child(const std::function<char(PlatformInstanceLock&)>& body)
    {
        int report[2];
        int hold[2];
        if (::pipe(report) != 0 || ::pipe(hold) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            PlatformInstanceLock lock;
            const char answer = body(lock);
            if (::write(report[1], &answer, 1) != 1)
                ::_exit(2);
            char c;
            while (::read(hold[0], &c, 1) > 0) { }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        report_ = report[0];
        hold_ = hold[1];
    }
    ~Child()
    {
        if (pid_ > 0)
            kill();
        if (report_ >= 0)
            ::close(report_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The body's answer ('T', 'B', 'U'); 0 when the child ended without one.
    char answer()
    {
        char c = 0;
        return ::read(report_, &c, 1) == 1 ? c : 0;
    }
    // Lets the child end and waits for it.
    void release()
    {
        ::close(hold_);
        hold_ = -1;
        wait();
    }
    // Ends the child as a crash would, and waits for it.
    void kill()
    {
        ::kill(pid_, SIGKILL);
        if (hold_ >= 0)
            ::close(hold_);
        hold_ = -1;
        wait();
    }

private:
    void wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int report_ = -1;
    int hold_ = -1;
};

} // namespace

TEST(InstanceLock, AFolderLockedByAnotherProcessIsBusyUntilThatProcessEndsHoweverItEnds)
{
    struct Case {
        const char* name;
        bool crash; // killed instead of ending normally
    };
    const Case cases[] = {{"ends normally", false}, {"is killed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Child child([&](PlatformInstanceLock& lock) { return code(lock.tryLock(dir.path())); });
        ASSERT_EQ(child.answer(), 'T');
        EXPECT_TRUE(PlatformInstanceLock::IsHeld(dir.path()));
        {
            PlatformInstanceLock mine;
            EXPECT_EQ(mine.tryLock(dir.path()), FolderLock::Busy);
            EXPECT_EQ(mine.tryLock(dir.path() + "/"), FolderLock::Busy);
        }
        if (c.crash)
            child.kill();
        else
            child.release();
        EXPECT_FALSE(PlatformInstanceLock::IsHeld(dir.path()));
        PlatformInstanceLock mine;
        EXPECT_EQ(mine.tryLock(dir.path()), FolderLock::Taken);
        // The lock file stays where it was; it is never removed.
        EXPECT_TRUE(FileExists(dir.file(kLockFileName)));
        // Now the other way round: the child finds the folder taken.
        Child second([&](PlatformInstanceLock& lock) { return code(lock.tryLock(dir.path())); });
        EXPECT_EQ(second.answer(), 'B');
        second.release();
    }
}

TEST(InstanceLock, ALockGivenUpByItsServiceCanBeTakenAgain)
{
    TempDir dir;
    auto first = std::make_unique<PlatformInstanceLock>();
    ASSERT_EQ(first->tryLock(dir.path()), FolderLock::Taken);
    // A second opening of the lock file, even in the same process, is refused.
    Child child([&](PlatformInstanceLock& lock) { return code(lock.tryLock(dir.path())); });
    EXPECT_EQ(child.answer(), 'B');
    child.release();
    {
        PlatformInstanceLock second;
        EXPECT_EQ(second.tryLock(dir.path()), FolderLock::Busy);
    }
    // The refused one going does not give up the first one's lock.
    EXPECT_TRUE(PlatformInstanceLock::IsHeld(dir.path()));
    first.reset();
    EXPECT_FALSE(PlatformInstanceLock::IsHeld(dir.path()));
    PlatformInstanceLock third;
    EXPECT_EQ(third.tryLock(dir.path()), FolderLock::Taken);
}

TEST(InstanceLock, TheLockFileIsCreatedForEveryUserAndAnExistingOneIsKeptAsItIs)
{
    TempDir dir;
    const mode_t savedMask = ::umask(077);
    {
        PlatformInstanceLock lock;
        const FolderLock got = lock.tryLock(dir.path());
        ::umask(savedMask);
        ASSERT_EQ(got, FolderLock::Taken);
    }
    struct stat st { };
    ASSERT_EQ(::stat(dir.file(kLockFileName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(st.st_size, 0);

    kelbrin::test::writeBytes(dir.file(kLockFileName), "left by someone");
    ASSERT_EQ(::chmod(dir.file(kLockFileName).c_str(), 0640), 0);
    PlatformInstanceLock lock;
    EXPECT_EQ(lock.tryLock(dir.path()), FolderLock::Taken);
    EXPECT_EQ(kelbrin::test::readBytes(dir.file(kLockFileName)), "left by someone");
    ASSERT_EQ(::stat(dir.file(kLockFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(InstanceLock, APlaceWhereNoLockFileCanBeMadeIsUnavailable)
{
    TempDir dir;
    kelbrin::test::writeBytes(dir.file("file"), "x");
    ASSERT_EQ(::mkdir(dir.file("lockdir").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("lockdir/" + std::string(kLockFileName)).c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string folder;
    };
    const Case cases[] = {
        {"a folder path through a regular file", dir.file("file")},
        {"a folder that does not exist", dir.file("missing")},
        {"a directory where the lock file belongs", dir.file("lockdir")},
    };
    for (const Case& c : cases) {
        PlatformInstanceLock lock;
        EXPECT_EQ(lock.tryLock(c.folder), FolderLock::Unavailable) << c.name;
        EXPECT_FALSE(PlatformInstanceLock::IsHeld(c.folder)) << c.name;
    }
    EXPECT_FALSE(FileExists(dir.file("missing")));
}

// A user who may only read the lock file cannot lock it, but still sees
// another program's lock.
TEST(InstanceLock, AUserWhoCannotWriteTheLockFileSeesTheLockOfAnotherProgram)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child as another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    kelbrin::test::writeBytes(dir.file(kLockFileName), "");
    ASSERT_EQ(::chmod(dir.file(kLockFileName).c_str(), 0644), 0);
    auto asNobody = [&](PlatformInstanceLock& lock) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            return 'X';
        return code(lock.tryLock(dir.path()));
    };
    struct Case {
        const char* name;
        bool heldByRoot;
        char expected;
    };
    const Case cases[] = {{"held by another program", true, 'B'}, {"held by none", false, 'U'}};
    for (const Case& c : cases) {
        PlatformInstanceLock root;
        if (c.heldByRoot) {
            ASSERT_EQ(root.tryLock(dir.path()), FolderLock::Taken);
        }
        Child nobody(asNobody);
        EXPECT_EQ(nobody.answer(), c.expected) << c.name;
        nobody.release();
    }
    // The unprivileged user changed nothing.
    struct stat st { };
    ASSERT_EQ(::stat(dir.file(kLockFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(st.st_uid, 0u);
}

TEST(InstanceLock, TheDataFolderIsLockedThroughTheInstalledService)
{
    kelbrin::test::ProgramDir dir;
    {
        FakeInstanceLock fake(FolderLock::Busy);
        EXPECT_EQ(LockDataFolder(), FolderLock::Busy);
        ASSERT_EQ(fake.folders.size(), 1u);
        EXPECT_EQ(fake.folders[0], dir.root() + "/");
    }
    EXPECT_EQ(&CurrentInstanceLock(), &CurrentInstanceLock());
    EXPECT_EQ(InstallInstanceLock(nullptr), nullptr);
}

// A program the holder starts does not inherit the lock: it ends with the
// holder, not with the last program it started.
TEST(InstanceLock, AProgramStartedByTheHolderDoesNotKeepTheLock)
{
    TempDir dir;
    auto holder = std::make_unique<PlatformInstanceLock>();
    ASSERT_EQ(holder->tryLock(dir.path()), FolderLock::Taken);
    int hold[2];
    int started[2]; // closed by the exec
    ASSERT_EQ(::pipe(hold), 0);
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // "cat" waits on the pipe until the test closes it.
        ::close(hold[1]);
        ::close(started[0]);
        ::dup2(hold[0], 0);
        ::execlp("cat", "cat", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(hold[0]);
    ::close(started[1]);
    char c;
    ASSERT_EQ(::read(started[0], &c, 1), 0) << "cat did not start";
    ::close(started[0]);
    holder.reset();
    EXPECT_FALSE(PlatformInstanceLock::IsHeld(dir.path()));
    PlatformInstanceLock next;
    EXPECT_EQ(next.tryLock(dir.path()), FolderLock::Taken);
    ::close(hold[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
