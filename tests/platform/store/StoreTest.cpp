/*
 * Runs Store against real files in throwaway folders, then as a store in memory, and last through
 * Prefs. A typical test sets values, saves them by flush or by destroying the store, and then
 * reads the files directly or opens the folder again. Around progress.sav stand a .bak with the
 * generation before it, .corrupt copies of damaged files, temp files of unfinished writes and a
 * lock that gives the folder to one store at a time. That lock is held for the life of the store,
 * so scopes and reset calls decide when a folder can be reopened. Log lines are captured and
 * counted, because a problem must be reported once and not at each call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveFile.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"

namespace sb {
namespace {

using storetest::readBytes;
using storetest::TempDir;
using storetest::writeBytes;
using Entries = std::vector<std::pair<std::string, int32_t>>;

// Folds two failures into nullopt: a file that can't be opened and one that parse refuses. An
// empty optional is unequal to any Values, so a comparison with expected values fails in both
// cases.
std::optional<Store::Values> parseFile(const std::filesystem::path& file) {
    auto bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    return Store::parse(*bytes);
}

class StoreFiles : public ::testing::Test {
  protected:
    // The echo switch outlives a single test, so TearDown turns it back on. googletest runs
    // TearDown even after a failed ASSERT in the test body.
    void SetUp() override { setLogEcho(false); }
    void TearDown() override { setLogEcho(true); }

    // Two generations on disk: the save file holds {A=2, B=1}, the backup {A=1, B=1}.
    static void writeTwoGenerations(const TempDir& at) {
        // The first flush writes {A=1, B=1} and the second moves that file to the backup before
        // {A=2, B=1} takes its place. The store is a local, so its lock on the folder is gone when
        // the caller opens it. A failed ASSERT here leaves this helper alone and the calling test
        // carries on.
        Store store(at.path());
        ASSERT_TRUE(store.set("A", 1));
        ASSERT_TRUE(store.set("B", 1));
        ASSERT_TRUE(store.flush());
        ASSERT_TRUE(store.set("A", 2));
        ASSERT_TRUE(store.flush());
    }

    TempDir dir;
    LogCapture logs;
};

TEST_F(StoreFiles, ValuesSurviveAReopenAndAbsentKeysReadZero) {
    {
        Store store(dir.path());
        EXPECT_EQ(store.file(), dir.file());
        EXPECT_TRUE(store.set("LevelOpen", 4));
        EXPECT_TRUE(store.set("Total_Currency", -250));
        EXPECT_TRUE(store.set("GM_FPS_D", INT32_MAX));
        EXPECT_TRUE(store.set("Tank1", INT32_MIN));
        // Overwrites the 4 set earlier, and the last value must win. No flush follows: the end of
        // this scope destroys the store, which saves the values and frees the folder for the next
        // one.
        EXPECT_TRUE(store.set("LevelOpen", 3));
    }
    Store store(dir.path());
    EXPECT_EQ(store.entries(), (Entries{{"GM_FPS_D", INT32_MAX},
                                        {"LevelOpen", 3},
                                        {"Tank1", INT32_MIN},
                                        {"Total_Currency", -250}}));
    // An absent key reads as 0, just like a stored 0, so has() is what tells the two apart.
    EXPECT_EQ(store.get("Cash"), 0);
    EXPECT_FALSE(store.has("Cash"));
    EXPECT_TRUE(store.has("Tank1"));
    EXPECT_TRUE(logs.lines().empty());
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before tests compare them with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(StoreFiles, OpeningCreatesTheDirectoryAndItsLockButWritesNothingUntilAFlush) {
    // Neither of the two levels exists yet, so the store has to create the parent as well.
    auto nested = dir.path() / "data" / "shiftbot";
    Store store(nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(namesIn(nested), std::vector<std::string>{"progress.lock"});
    EXPECT_TRUE(store.set("MyPlayers", 2));
    EXPECT_EQ(store.get("MyPlayers"), 2);
    EXPECT_TRUE(store.unsaved());
    // set changes the values in memory and marks them unsaved, while the save file appears with
    // the first flush.
    EXPECT_FALSE(std::filesystem::exists(nested / "progress.sav"));
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.unsaved());
    EXPECT_EQ(parseFile(nested / "progress.sav"), (Store::Values{{"MyPlayers", 2}}));
}

// The changes between two flushes are one replacement: one generation, one backup rotation.
TEST_F(StoreFiles, TheFileEachFlushReplacesBecomesTheBackup) {
    Store store(dir.path());
    ASSERT_TRUE(store.set("A", 1));
    ASSERT_TRUE(store.flush());
    // The first flush had no file to replace, so there is nothing to keep as a backup.
    EXPECT_FALSE(std::filesystem::exists(dir.file(".bak")));
    ASSERT_TRUE(store.set("A", 2));
    // A goes from 1 to 2 to 3 between two flushes. The 2 never reaches the disk, neither as a save
    // nor as a backup.
    ASSERT_TRUE(store.set("A", 3));
    ASSERT_TRUE(store.set("B", 3));
    EXPECT_EQ(parseFile(dir.file()), (Store::Values{{"A", 1}}));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(parseFile(dir.file(".bak")), (Store::Values{{"A", 1}}));
    EXPECT_EQ(parseFile(dir.file()), (Store::Values{{"A", 3}, {"B", 3}}));
    ASSERT_TRUE(store.flush());  // nothing changed: nothing written
    // Had the idle flush rotated the files, the backup would now hold {A=3, B=3} and the older
    // generation would be lost.
    EXPECT_EQ(parseFile(dir.file(".bak")), (Store::Values{{"A", 1}}));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"progress.lock", "progress.sav", "progress.sav.bak"}));
}

// Every kind of damage, with each state the backup can be in: the store must come up with
// the backup's values or empty, keep the damaged bytes, say so once, and carry on saving.
TEST_F(StoreFiles, ADamagedSaveFileFallsBackToTheBackupOrEmpty) {
    struct Damage {
        const char* name;
        // Takes the bytes of a good save file and returns the damaged ones, so a case can build on
        // the real content or ignore it.
        std::function<std::string(const std::string&)> apply;
    };
    const Damage damages[] = {
        {"truncated to half", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        {"last byte cut", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"bad checksum",
         [](const std::string& g) {
             std::string d = g;
             // Swaps in an entry of the same length that is well formed, so nothing but the
             // checksum gives it away. The text A=2 is there because writeTwoGenerations left it
             // in the newer file. Without it find would return npos and replace would throw.
             d.replace(d.find("A=2\n"), 4, "A=3\n");
             return d;
         }},
        {"random bytes",
         [](const std::string&) {
             // Uses the generator's raw output without a distribution. The standard fixes the
             // sequence of mt19937 for a given seed, so these 300 bytes are the same with each
             // library.
             std::mt19937 rng(99);
             std::string d;
             for (int i = 0; i < 300; ++i)
                 d += static_cast<char>(rng() & 0xff);
             return d;
         }},
        {"over the size limit",
         [](const std::string& g) { return g + std::string(Store::kMaxFileSize, '#'); }},
    };
    enum class Backup { Valid, Missing, Damaged };
    const std::pair<Backup, const char*> backups[] = {
        {Backup::Valid, "valid backup"},
        {Backup::Missing, "no backup"},
        {Backup::Damaged, "damaged backup"},
    };
    for (const auto& damage : damages) {
        for (const auto& [backup, backupName] : backups) {
            SCOPED_TRACE(std::string(damage.name) + ", " + backupName);
            // A new folder for each of the 18 combinations, six kinds of damage times three
            // backups, so no .corrupt file carries over from the one before.
            TempDir at;
            writeTwoGenerations(at);
            if (backup == Backup::Missing) std::filesystem::remove(at.file(".bak"));
            if (backup == Backup::Damaged) writeBytes(at.file(".bak"), "not a store\n");
            const std::string damaged = damage.apply(*readBytes(at.file()));
            writeBytes(at.file(), damaged);
            // Drops what the setup logged, so that the count further down covers the opening
            // alone.
            logs.clear();

            std::unique_ptr<Store> store;
            ASSERT_NO_THROW(store = std::make_unique<Store>(at.path()));
            // A is 1 and not 2 because the backup is one generation older: falling back to it
            // gives up the last flush.
            const Entries expected =
                backup == Backup::Valid ? Entries{{"A", 1}, {"B", 1}} : Entries{};
            EXPECT_EQ(store->entries(), expected);
            // readBytes gives nullopt for an absent file and an empty string for an empty one. The
            // emptied save file must therefore still be kept, as a file of zero bytes.
            EXPECT_EQ(readBytes(at.file(".corrupt")), damaged);
            if (backup == Backup::Damaged) {
                EXPECT_EQ(readBytes(at.file(".bak.corrupt")), "not a store\n");
            }
            // One line must do even when both the save file and the backup are damaged.
            ASSERT_EQ(logs.lines().size(), 1u);
            const std::string& line = logs.lines()[0];
            // rfind with position 0 can match at the very start only, which makes it a prefix
            // test. The rest of the line is left open for the outcome checked below.
            EXPECT_EQ(
                line.rfind("store: damaged save file kept as " + at.file(".corrupt").string(), 0),
                0u)
                << line;
            EXPECT_NE(line.find(backup == Backup::Valid ? "using backup" : "starting empty"),
                      std::string::npos)
                << line;

            // The recovery is done once: the next run opens cleanly with the same values.
            store.reset();
            logs.clear();
            // make_unique builds the new store before the assignment would destroy an old one.
            // Without the reset above, the old store would still hold the folder and the new one
            // would come up locked out.
            store = std::make_unique<Store>(at.path());
            EXPECT_EQ(store->entries(), expected);
            EXPECT_TRUE(logs.lines().empty());

            EXPECT_TRUE(store->set("C", 9));
            Entries after = expected;
            // Appending keeps the list in the sorted order of entries(), since C comes after A and
            // B.
            after.emplace_back("C", 9);
            store.reset();  // saves on the way out
            store = std::make_unique<Store>(at.path());
            EXPECT_EQ(store->entries(), after);
        }
    }
}

// A directory or a FIFO under the save file's name is damage too; a FIFO must not block.
TEST_F(StoreFiles, ASaveFileThatIsNotARegularFileIsSetAside) {
    for (const char* kind : {"directory", "fifo"}) {
        SCOPED_TRACE(kind);
        TempDir at;
        writeTwoGenerations(at);
        // The name has to be free first, because mkfifo fails on a name that exists and
        // create_directory can't replace a file.
        std::filesystem::remove(at.file());
        if (std::string(kind) == "directory") {
            std::filesystem::create_directory(at.file());
        } else {
            // Opening a FIFO for reading normally waits until a writer turns up. None ever does
            // here, so a store that opened it that way would hang the test.
            ASSERT_EQ(::mkfifo(at.file().c_str(), 0644), 0);
        }
        logs.clear();
        Store store(at.path());
        EXPECT_EQ(store.entries(), (Entries{{"A", 1}, {"B", 1}}));
        // Checks for existence and not for content: a directory has no bytes to compare, and
        // reading the FIFO would block.
        EXPECT_TRUE(std::filesystem::exists(at.file(".corrupt")));
        // The store is still open and nothing was set, so opening alone must have put the backup's
        // values back under the save file's name.
        EXPECT_EQ(parseFile(at.file()), (Store::Values{{"A", 1}, {"B", 1}}));
        EXPECT_EQ(logs.lines().size(), 1u);
    }
}

TEST_F(StoreFiles, AMissingSaveFileIsRestoredFromTheBackup) {
    writeTwoGenerations(dir);
    // Takes the newer generation with A=2 away, which leaves the backup's A=1 as the best that can
    // be recovered.
    std::filesystem::remove(dir.file());
    logs.clear();
    Store store(dir.path());
    EXPECT_EQ(store.entries(), (Entries{{"A", 1}, {"B", 1}}));
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"store: save file " + dir.file().string() +
                                                     " missing, using backup"});
    // The save file is back before any flush, as the store's opening wrote it.
    EXPECT_EQ(parseFile(dir.file()), (Store::Values{{"A", 1}, {"B", 1}}));
}

TEST_F(StoreFiles, LeftoverTempFilesOfInterruptedWritesAreIgnoredAndRemoved) {
    writeTwoGenerations(dir);
    // The values 12 and 13 occur in neither generation, so a store that read a temp file would
    // show it in entries(). The names come with and without a numeric suffix, and both sorts must
    // go.
    writeBytes(dir.file(".tmp"), "shiftbot-store 1\nA=12");
    writeBytes(dir.file(".bak.tmp"), "half a backup");
    writeBytes(dir.file(".tmp.4242"), "shiftbot-store 1\nA=13");
    writeBytes(dir.file(".bak.tmp.4242"), "half a backup");
    logs.clear();
    Store store(dir.path());
    EXPECT_EQ(store.entries(), (Entries{{"A", 2}, {"B", 1}}));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"progress.lock", "progress.sav", "progress.sav.bak"}));
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(StoreFiles, InvalidKeysAreIgnoredAndReportedOncePerKey) {
    const std::string tooLong(Store::kMaxKeyLength + 1, 'k');
    // Several of these would break the line format: = parts key from value, a line break ends an
    // entry and # opens the checksum line. The last key needs its explicit length, since a plain
    // literal would stop at the zero byte and turn into the valid key "a".
    const std::string keys[] = {"",
                                tooLong,
                                "a b",
                                "a=b",
                                "a\nb",
                                "#a",
                                "a/b",
                                "a\\b",
                                "a\"",
                                "\xc3\xa4pfel",
                                std::string("a\0b", 3)};
    Store store(dir.path());
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        logs.clear();
        // Nine calls with the same bad key, three each of set, get and has, must give a single log
        // line. The store is shared by all the keys, so the reporting has to be remembered key by
        // key.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(store.set(key, 5));
            EXPECT_EQ(store.get(key), 0);
            EXPECT_FALSE(store.has(key));
        }
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].rfind("store: ignoring invalid key \"", 0), 0u);
        // The logged key is escaped: a log line never carries a raw line break.
        EXPECT_EQ(logs.lines()[0].find('\n'), std::string::npos);
    }
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file()));

    // A key of exactly the maximum length is still valid, and the refusals above must not stop the
    // store from saving good ones.
    const std::string longest(Store::kMaxKeyLength, 'k');
    EXPECT_TRUE(store.set(longest, 1));
    EXPECT_TRUE(store.set("a.b-c_D9", 2));
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(parseFile(dir.file()), (Store::Values{{"a.b-c_D9", 2}, {longest, 1}}));
}

TEST_F(StoreFiles, AnUnusableDirectoryKeepsValuesInMemoryAndReportsOnce) {
    auto notADir = dir.path() / "file";
    writeBytes(notADir, "x");
    // An empty path passed in counts as a folder that can't be used. Store() without an argument
    // is a different thing: a store in memory, as the StoreMemory tests use it.
    for (const auto& path : {notADir, std::filesystem::path()}) {
        SCOPED_TRACE(path.string());
        logs.clear();
        Store store(path);
        EXPECT_EQ(store.saving(), Store::Saving::Failing);
        EXPECT_NE(store.problem().find("the save folder is missing or is not a folder"),
                  std::string::npos)
            << store.problem();
        EXPECT_TRUE(store.set("LevelOpen", 2));
        // set succeeds while flush fails, so the caller can go on using the values although
        // nothing reaches the disk.
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(store.set("Tank1", 3));
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.get("LevelOpen"), 2);
        EXPECT_EQ(store.get("Tank1"), 3);
        // The opening and two failed flushes share one line.
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].rfind("store: cannot use save directory", 0), 0u);
    }
    EXPECT_EQ(readBytes(notADir), "x");
}

// Every file in the folder with its bytes, to show that a store changed nothing there.
std::map<std::string, std::string> folderBytes(const std::filesystem::path& dir) {
    // Keyed by name, so two snapshots compare equal whatever order the iterator gives. The lock
    // file is included, and therefore must not change either.
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        all[e.path().filename().string()] = readBytes(e.path()).value_or("(unreadable)");
    return all;
}

// A second store on a folder another one holds plays along with what is saved there, but
// never writes, renames or removes anything in it, and says why for the whole of its life.
TEST_F(StoreFiles, ASecondStoreOnAHeldFolderReadsItButNeverTouchesIt) {
    // Held by pointer so that the test can let go of the folder at a chosen moment further down.
    auto first = std::make_unique<Store>(dir.path());
    ASSERT_TRUE(first->set("Tank1", 6));
    ASSERT_TRUE(first->set("LevelOpen", 2));
    ASSERT_TRUE(first->flush());
    ASSERT_TRUE(first->set("Tank1", 6));
    // What the first store may be writing at this very moment, and a damaged backup.
    writeBytes(dir.file(".tmp.4242"), "shiftbot-store 1\nTank1=7");
    writeBytes(dir.file(".bak"), "not a store\n");
    // Taken after the stray files are planted and before the second store opens, so the opening
    // itself is covered by the comparison.
    const auto before = folderBytes(dir.path());
    logs.clear();

    {
        Store second(dir.path());
        EXPECT_EQ(second.entries(), (Entries{{"LevelOpen", 2}, {"Tank1", 6}}));
        EXPECT_EQ(second.saving(), Store::Saving::LockedOut);
        EXPECT_EQ(second.problem(), Store::kLockedOutMessage);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].rfind(std::string(Store::kLockedOutMessage), 0), 0u);
        EXPECT_TRUE(second.set("Tank1", 1));
        EXPECT_TRUE(second.set("LevelOpen", 1));
        EXPECT_EQ(second.get("Tank1"), 1);  // it plays on with its own values
        EXPECT_FALSE(second.flush());
        // A locked-out store doesn't become due for saving as time passes.
        EXPECT_FALSE(second.flushIfDue(100.0));
        EXPECT_EQ(folderBytes(dir.path()), before);
    }  // and saves nothing on the way out
    EXPECT_EQ(folderBytes(dir.path()), before);
    EXPECT_EQ(first->saving(), Store::Saving::Working);

    // Once the first lets go, the folder is the next store's, which tidies it up.
    first.reset();
    Store third(dir.path());
    EXPECT_EQ(third.saving(), Store::Saving::Working);
    // The 6 comes from the first store's save. A 1 would mean the second store had written, a 7
    // that the temp file had been read.
    EXPECT_EQ(third.get("Tank1"), 6);
    EXPECT_FALSE(std::filesystem::exists(dir.file(".tmp.4242")));
    ASSERT_TRUE(third.set("Tank2", 2));
    EXPECT_TRUE(third.flush());
}

// A failed save keeps the changes, names its cause in plain words, is tried again no more than
// once a second, and the notice goes once a save gets through.
TEST_F(StoreFiles, AFailedSaveIsRetriedOnceASecondAndNamesItsCause) {
    struct Case {
        int error;
        SaveFile::Step step;
        const char* cause;
    };
    // Several error codes share one wording: ENOSPC, EDQUOT and EFBIG count as a full disk, EACCES
    // and EROFS as a folder that can't be written. The failing step varies too, so the cause has
    // to follow from the error wherever in the save it strikes.
    const Case cases[] = {
        {ENOSPC, SaveFile::Step::Write, "the disk is full"},
        {EDQUOT, SaveFile::Step::Sync, "the disk is full"},
        {EFBIG, SaveFile::Step::Write, "the disk is full"},
        {EACCES, SaveFile::Step::Create, "the save folder is not writable"},
        {EROFS, SaveFile::Step::Rename, "the save folder is not writable"},
        {EIO, SaveFile::Step::SyncDirectory, "the disk reported an error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SaveFile::stepName(c.step)) + " " + std::to_string(c.error));
        TempDir at;
        Store store(at.path());
        ASSERT_TRUE(store.set("Tank1", 2));
        // Saves once before the hook is in place, so the failures below concern a change to a
        // folder that already holds a good file.
        ASSERT_TRUE(store.flush());
        int attempts = 0;
        bool failing = true;
        // The save file's own steps (the backup's are not the save's).
        SaveFile::setFaultHook([&](SaveFile::Step step, const std::filesystem::path& file) {
            const std::string name = file.filename().string();
            if (name.find(".bak") != std::string::npos) return 0;
            if (step == SaveFile::Step::Create) ++attempts;
            return failing && step == c.step ? c.error : 0;
        });
        logs.clear();
        ASSERT_TRUE(store.set("Tank1", 3));
        // The argument is the current time in seconds. The failure at 10.0 puts the next try at
        // 11.0, so 10.5 and 10.99 return false without touching the disk. The try at 11.0 fails as
        // well and moves the next one to 12.0, which succeeds as the third attempt.
        EXPECT_FALSE(store.flushIfDue(10.0));
        EXPECT_EQ(store.saving(), Store::Saving::Failing);
        EXPECT_NE(store.problem().find(c.cause), std::string::npos) << store.problem();
        EXPECT_EQ(store.get("Tank1"), 3);
        EXPECT_FALSE(store.flushIfDue(10.5));
        EXPECT_FALSE(store.flushIfDue(10.99));
        EXPECT_EQ(attempts, 1);
        // Exactly one second later is late enough: the limit itself counts as due.
        EXPECT_FALSE(store.flushIfDue(11.0));
        EXPECT_EQ(attempts, 2);
        failing = false;
        EXPECT_FALSE(store.flushIfDue(11.5));  // still waiting for its second
        EXPECT_EQ(attempts, 2);
        EXPECT_TRUE(store.flushIfDue(12.0));
        EXPECT_EQ(attempts, 3);
        EXPECT_EQ(store.saving(), Store::Saving::Working);
        EXPECT_EQ(store.problem(), "");
        SaveFile::setFaultHook(nullptr);
        EXPECT_EQ(parseFile(at.file()), (Store::Values{{"Tank1", 3}}));
        // One line when it starts failing, one when it works again.
        EXPECT_EQ(logs.lines().size(), 2u);
        // A save after a failure that nothing followed is tried at once.
        ASSERT_TRUE(store.set("Tank1", 4));
        // Comes 0.1 seconds after the last save. The wait of a second follows a failure, not a
        // success.
        EXPECT_TRUE(store.flushIfDue(12.1));
    }
}

TEST(StoreMemory, KeepsValuesWithoutTouchingTheDisk) {
    Store store;
    EXPECT_TRUE(store.file().empty());
    EXPECT_TRUE(store.set("car1", 1));
    EXPECT_TRUE(store.set("car1", 0));
    EXPECT_EQ(store.get("car1"), 0);
    // A key set to 0 still counts as present, because storing 0 doesn't remove it.
    EXPECT_TRUE(store.has("car1"));
    EXPECT_EQ(store.get("car2"), 0);
    EXPECT_FALSE(store.has("car2"));
}

TEST(StoreMemory, AFullStoreRefusesNewKeysButUpdatesExistingOnes) {
    // This test has no fixture to switch the echo, so it does so itself and switches it back at
    // the end.
    setLogEcho(false);
    LogCapture logs;
    Store store;
    for (std::size_t i = 0; i < Store::kMaxKeys; ++i) {
        ASSERT_TRUE(store.set("k" + std::to_string(i), 1));
    }
    // Both keys are valid and fail for lack of room. Unlike invalid keys, which are reported one
    // by one, the two refusals here must share one log line.
    EXPECT_FALSE(store.set("one.more", 1));
    EXPECT_FALSE(store.set("and.another", 1));
    EXPECT_FALSE(store.has("one.more"));
    EXPECT_TRUE(store.set("k0", 7));
    EXPECT_EQ(store.get("k0"), 7);
    EXPECT_EQ(logs.lines().size(), 1u);
    setLogEcho(true);
}

// Sets or unsets environment variables for one scope.
class EnvOverride {
  public:
    // A null value means unset. The name is kept as a pointer and not copied, so it must outlive
    // the object, as the string literals used below do.
    EnvOverride(const char* name, const char* value) : name_(name) {
        // Copies the text, since the pointer getenv returns may no longer be valid once setenv or
        // unsetenv runs.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvOverride() {
        // The optional keeps a variable that was unset apart from one that was set to an empty
        // string, so each returns to its former state.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps in the middle of another override.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StoreDefaultDirectory, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* expected;
    };
    // An empty XDG_DATA_HOME and a relative one are treated as if it were unset, so three of the
    // four cases end up below HOME.
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/shiftbot"},
        {nullptr, "/home/player/.local/share/shiftbot"},
        {"", "/home/player/.local/share/shiftbot"},
        {"relative/dir", "/home/player/.local/share/shiftbot"},  // not absolute: ignored
    };
    EnvOverride home("HOME", "/home/player");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Lives for one pass of the loop, so the variable is back to its former value before the
        // next case sets it.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Store::defaultDirectory(), std::filesystem::path(c.expected));
    }
}

TEST(StorePrefs, IsAMemoryStoreUntilOneIsInstalled) {
    setLogEcho(false);
    TempDir dir;
    // The installed store is shared by the whole process, so the test starts from a known state
    // and returns to it at the end.
    Prefs::install(nullptr);
    EXPECT_TRUE(Prefs::current().file().empty());
    Prefs::SetInt("LevelOpen", 2);
    EXPECT_EQ(Prefs::GetInt("LevelOpen"), 2);
    EXPECT_TRUE(Prefs::HasKey("LevelOpen"));

    auto store = std::make_shared<Store>(dir.path());
    Prefs::install(store);
    EXPECT_EQ(&Prefs::current(), store.get());
    // Installing a store switches to that store's values. The LevelOpen set in memory isn't
    // carried over.
    EXPECT_FALSE(Prefs::HasKey("LevelOpen"));
    Prefs::SetInt("Tank2", 5);
    EXPECT_TRUE(Prefs::current().flush());
    EXPECT_EQ(parseFile(dir.file()), (Store::Values{{"Tank2", 5}}));

    // The local pointer still keeps the file store alive. As it is declared after dir, it is
    // destroyed first, while the folder still exists.
    Prefs::install(nullptr);
    EXPECT_FALSE(Prefs::HasKey("Tank2"));
    EXPECT_TRUE(Prefs::current().file().empty());
    setLogEcho(true);
}

}  // namespace
}  // namespace sb
