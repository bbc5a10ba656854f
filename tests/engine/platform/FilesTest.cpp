#include "engine/platform/Files.h"

#include "engine/platform/TestFolder.h"
#include "engine/platform/Utf8.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>

using namespace zelvar;
using zelvar::test::TestFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> allEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void plainWrite(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(Files, TextAndBytesRoundTripAndReplace) {
    TestFolder folder;
    const fs::path path = folder / "a.build";

    ASSERT_TRUE(Files::writeTextAtomic(path, "first"));
    EXPECT_EQ(Files::readText(path), "first");
    ASSERT_TRUE(Files::writeTextAtomic(path, "second, longer than the first"));
    EXPECT_EQ(Files::readText(path), "second, longer than the first");
    ASSERT_TRUE(Files::writeTextAtomic(path, ""));
    EXPECT_EQ(Files::readText(path), "");

    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
    const fs::path png = folder / "t.png";
    ASSERT_TRUE(Files::writeBytesAtomic(png, bytes));
    EXPECT_EQ(Files::readBytes(png), bytes);

    EXPECT_EQ(allEntries(folder.path()), (std::vector<std::string>{"a.build", "t.png"}));
}

TEST(Files, ReadFailuresNameThePath) {
    TestFolder folder;
    fs::create_directory(folder / "dir");
    const fs::path cases[] = {folder / "missing.txt", folder / "dir", folder / "missing" / "x.txt"};
    for (const auto& path : cases) {
        std::string error;
        EXPECT_FALSE(Files::readText(path, &error)) << path;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(Files::readBytes(path, &error)) << path;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Files, RefusesFilesAboveTheSizeCap) {
    TestFolder folder;
    const fs::path path = folder / "huge.bin";
    // Sparse, so the test costs no disk space.
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(Files::kMaxReadSize + 1)), 0);
        ::close(fd);
    }
    std::string error;
    EXPECT_FALSE(Files::readBytes(path, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(Files, FailedWriteLeavesOldFileAndNoTemporary) {
    TestFolder folder;
    plainWrite(folder / "plain.txt", "in the way");
    fs::create_directories(folder / "taken.build" / "inside");

    struct Case {
        const char* what;
        fs::path target;
    };
    const Case cases[] = {
        {"target is a folder", folder / "taken.build"},
        {"parent is a file", folder / "plain.txt" / "x.build"},
        {"parent is missing", folder / "nowhere" / "x.build"},
        {"no file name", folder.path() / ""},
    };
    for (const auto& c : cases) {
        const FileResult result = Files::writeTextAtomic(c.target, "new content");
        EXPECT_FALSE(result) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(folder / "taken.build" / "inside"));
    EXPECT_EQ(Files::readText(folder / "plain.txt"), "in the way");
    EXPECT_EQ(allEntries(folder.path()), (std::vector<std::string>{"plain.txt", "taken.build"}));
}

TEST(Files, ListFolderSortsFiltersAndHidesTemporaries) {
    TestFolder folder;
    for (const char* name : {"b.build", "a.build", "c.png", ".a.build.123.zvtmp", "x.buildx", "Z.build"})
        plainWrite(folder / name, "x");
    fs::create_directory(folder / "sub.build");

    EXPECT_EQ(Files::listFolder(folder.path()),
              (std::vector<std::string>{"Z.build", "a.build", "b.build", "c.png", "x.buildx"}));
    EXPECT_EQ(Files::listFolder(folder.path(), ".build"), (std::vector<std::string>{"Z.build", "a.build", "b.build"}));
    EXPECT_EQ(Files::listFolder(folder.path(), ".txt"), std::vector<std::string>{});

    std::string error;
    EXPECT_FALSE(Files::listFolder(folder / "missing", "", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(Files, MoveRemoveAndCreateFolder) {
    TestFolder folder;
    const fs::path a = folder / "a.build", b = folder / "b.build";
    plainWrite(a, "A");
    plainWrite(b, "B");

    ASSERT_TRUE(Files::move(a, b));
    EXPECT_FALSE(Files::exists(a));
    EXPECT_EQ(Files::readText(b), "A");

    const FileResult missing = Files::move(a, folder / "c.build");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find(a.string()), std::string::npos) << missing.error;

    ASSERT_TRUE(Files::createFolder(folder / "x" / "y" / "z"));
    EXPECT_TRUE(Files::isDirectory(folder / "x" / "y" / "z"));
    EXPECT_TRUE(Files::createFolder(folder / "x" / "y")) << "an existing folder is fine";
    EXPECT_FALSE(Files::createFolder(b)) << "a file is in the way";
    EXPECT_FALSE(Files::createFolder(b / "below"));

    ASSERT_TRUE(Files::move(folder / "x", folder / "w"));
    EXPECT_TRUE(Files::isDirectory(folder / "w" / "y" / "z"));

    EXPECT_TRUE(Files::isFile(b));
    EXPECT_FALSE(Files::isDirectory(b));
    EXPECT_FALSE(Files::isFile(folder / "w"));

    EXPECT_FALSE(Files::remove(folder / "w")) << "folder is not empty";
    EXPECT_TRUE(Files::remove(folder / "w" / "y" / "z"));
    EXPECT_TRUE(Files::remove(b));
    EXPECT_FALSE(Files::exists(b));
    const FileResult again = Files::remove(b);
    EXPECT_FALSE(again);
    EXPECT_NE(again.error.find(b.string()), std::string::npos) << again.error;
}

TEST(Files, MoveAcrossFileSystems) {
    TestFolder folder;
    struct stat shm {}, tmp {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    char pattern[] = "/dev/shm/zelvar-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path source = fs::path(pattern) / "design.build";
    plainWrite(source, "moved content");
    plainWrite(folder / "design.build", "old");

    const FileResult moved = Files::move(source, folder / "design.build");
    EXPECT_TRUE(moved) << moved.error;
    EXPECT_FALSE(Files::exists(source));
    EXPECT_EQ(Files::readText(folder / "design.build"), "moved content");
    fs::remove_all(pattern);
}

TEST(Files, KeepAsideMovesADamagedFileUnderANameThatSaysSo) {
    TestFolder dir;
    plainWrite(dir / "Persistent.build", "first");
    auto aside = Files::keepAside(dir / "Persistent.build", "not JSON");
    ASSERT_TRUE(aside);
    EXPECT_FALSE(fs::exists(dir / "Persistent.build"));
    EXPECT_EQ(aside->parent_path(), dir.path());
    const std::string name = aside->filename().string();
    EXPECT_TRUE(name.starts_with("Persistent.damaged-20")) << name;
    EXPECT_TRUE(name.ends_with(".build")) << name;
    EXPECT_EQ(*Files::readText(*aside), "first");

    // A second one in the same second takes another name; the first stays.
    plainWrite(dir / "Persistent.build", "second");
    auto again = Files::keepAside(dir / "Persistent.build", "not JSON");
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *aside);
    EXPECT_EQ(*Files::readText(*aside), "first");
    EXPECT_EQ(*Files::readText(*again), "second");

    std::string error;
    EXPECT_FALSE(Files::keepAside(dir / "Persistent.build", "gone", &error));
    EXPECT_NE(error.find("Persistent.build"), std::string::npos) << error;
}

TEST(Files, StaleTemporariesOfKilledWritersAreRemovedAndNothingElse) {
    TestFolder dir;
    fs::create_directories(dir / "Rockets" / "Saves");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const auto make = [&](const fs::path& path, bool stale) {
        plainWrite(path, "x");
        if (stale) fs::last_write_time(path, old);
        return path;
    };
    const fs::path ours = make(dir / "Rockets" / "Saves" / Files::temporaryName("Moon Hopper.build"), true);
    const fs::path oursAtTop = make(dir / Files::temporaryName("World.info"), true);
    const fs::path fresh = make(dir / "Rockets" / Files::temporaryName("Persistent.build"), false);
    const fs::path foreign = make(dir / ".notes.zvtmp", true);          // not our pattern
    const fs::path lookalike = make(dir / ".a.1-2-zz-3.zvtmp", true);   // "zz" is no hex stamp
    const fs::path design = make(dir / "Rockets" / "Saves" / "Moon Hopper.build", true);
    EXPECT_TRUE(Files::isOwnTemporary(ours.filename().string()));

    EXPECT_EQ(Files::removeStaleTemporaries(dir.path()), 2);
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_FALSE(fs::exists(oursAtTop));
    for (const auto& kept : {fresh, foreign, lookalike, design}) EXPECT_TRUE(fs::exists(kept)) << kept;
}

TEST(Files, TemporaryNamesNeverSplitACharacter) {
    // 179 one-byte letters, then two-byte ones: a cut at byte 180 would fall inside the first.
    std::string target(179, 'a');
    for (int i = 0; i < 20; ++i) target += "\xC3\xA9"; // é
    target += ".build";
    const std::string name = Files::temporaryName(target);
    EXPECT_TRUE(Utf8::isValid(name)) << name;
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(Files::isOwnTemporary(name)) << name;
    TestFolder dir;
    EXPECT_TRUE(Files::writeTextAtomic(dir / target, "ok"));
    EXPECT_EQ(allEntries(dir.path()), std::vector<std::string>{target});
}

TEST(Files, AReplacedFileKeepsItsPermissions) {
    TestFolder dir;
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444)}) {
        const fs::path path = dir / "SettingsProfile.txt";
        plainWrite(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(Files::writeTextAtomic(path, "new"));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(*Files::readText(path), "new");
        fs::remove(path);
    }
}

TEST(Files, AFolderThatCannotBeSyncedIsAWarningOfASuccessfulWrite) {
    TestFolder dir;
    plainWrite(dir / "a.build", "old");
    Files::folderSyncForTests = [](const fs::path&) { return EIO; };
    const FileResult written = Files::writeTextAtomic(dir / "a.build", "new");
    const FileResult moved = Files::move(dir / "a.build", dir / "b.build");
    Files::folderSyncForTests = nullptr;
    EXPECT_TRUE(written.ok) << written.error;
    EXPECT_NE(written.warning.find("sync"), std::string::npos) << written.warning;
    EXPECT_TRUE(moved.ok) << moved.error;
    EXPECT_FALSE(moved.warning.empty());
    EXPECT_EQ(*Files::readText(dir / "b.build"), "new");
    EXPECT_TRUE(Files::writeTextAtomic(dir / "b.build", "again").warning.empty());
}
