#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sb {

// The persistent store: named 32-bit signed integers that survive restarts.
//
// Reads see every set() at once; the disk sees them in batches. flush() writes every change
// not yet saved as one durable replacement of the file: the whole store is serialised, written
// to a temporary file of this process, read back, fsynced, renamed over the save file, and the
// directory is fsynced. The game flushes once at the end of each frame (SaveSystem), so the
// changes one frame makes together (a win's world key and open-world count, a purchase's money
// and ownership) are on disk together or not at all. The file a save replaces becomes the one
// backup generation. A damaged save file never stops the game: it is moved aside as
// `<file>.corrupt`, the backup (or an empty store) is used, and the event is logged once.
//
// One writer per save folder: the store holds an exclusive advisory lock on `progress.lock`
// for as long as it lives. A store that finds the lock taken reads the folder but never writes,
// removes or renames anything in it, and says so (problem()). A save that fails keeps the
// changes in memory, is retried (flushIfDue, at most once a second), and is described in
// problem() until a save succeeds. No operation throws.
//
// File format (text, '\n' line ends):
//   shiftbot-store 1
//   <key>=<value>            one line per key (written sorted by key), value in decimal
//   #fnv1a64 <16 hex digits>  FNV-1a 64 of every byte before this line, lower case
class Store {
  public:
    using Values = std::map<std::string, int32_t>;

    static constexpr std::size_t kMaxKeyLength = 64;
    // Enough for every key the game has many times over, and small enough that a full store
    // always serialises below kMaxFileSize.
    static constexpr std::size_t kMaxKeys = 10000;
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;
    static constexpr std::string_view kVersionLine = "shiftbot-store 1";
    static constexpr std::string_view kFileName = "progress.sav";
    static constexpr std::string_view kLockFileName = "progress.lock";
    // A failed save is tried again no sooner than this after the last attempt.
    static constexpr double kRetrySeconds = 1.0;
    static constexpr std::string_view kLockedOutMessage =
        "Another Shiftbot is using this save folder; progress from this window will not be saved";

    // How saving goes.
    enum class Saving {
        Working,    // every save so far succeeded (or there was none)
        Failing,    // the last save failed; the changes are kept in memory and retried
        LockedOut,  // another copy of the game holds the folder; nothing is ever written
    };

    Store();                                    // memory only, nothing written
    explicit Store(std::filesystem::path dir);  // opens or creates dir/progress.sav
    // Saves what is still unsaved (once, whatever the retry pacing) and releases the folder.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t get(std::string_view key) const;  // an absent key reads 0
    bool has(std::string_view key) const;
    // Changes the value at once for every reader; it reaches the disk with the next flush.
    // False (and nothing changed) when the key is invalid or the store is full.
    bool set(std::string_view key, int32_t value);
    std::vector<std::pair<std::string, int32_t>> entries() const;  // sorted by key

    // Writes every unsaved change as one replacement of the save file, now. True when the disk
    // holds what memory holds afterwards (also when there was nothing to write, and always for
    // a memory-only store); false when the save failed or the store is locked out.
    bool flush();
    // flush(), unless the last attempt failed less than kRetrySeconds before `now` (seconds
    // of any clock that never goes back); then false and nothing is tried.
    bool flushIfDue(double now);
    // Changes that are not on disk yet.
    bool unsaved() const { return dirty_; }

    Saving saving() const;
    // The errno of the last failed save; 0 while saving works.
    int failure() const { return failure_; }
    // What the player is told while saving does not work, in plain words; empty while it does.
    std::string problem() const;

    // $XDG_DATA_HOME/shiftbot, else ~/.local/share/shiftbot.
    static std::filesystem::path defaultDirectory();
    // The save file; empty for a memory-only store.
    const std::filesystem::path& file() const { return file_; }

    // Strict, pure parser of the file format; anything it does not accept is a damaged file.
    static std::optional<Values> parse(std::string_view bytes) noexcept;
    static std::string serialise(const Values& values);
    // 1 to kMaxKeyLength bytes of [A-Za-z0-9_.-].
    static bool validKey(std::string_view key);

  private:
    using Map = std::map<std::string, int32_t, std::less<>>;
    enum class Load { Valid, Missing, Damaged };
    struct Loaded {
        Load state = Load::Missing;
        Values values;
        std::string bytes;
    };

    static Loaded loadFile(const std::filesystem::path& file);
    std::filesystem::path sibling(std::string_view suffix) const;
    void open();
    int takeFolder();
    void removeLeftovers();
    std::string keepAside(const std::filesystem::path& damaged);
    bool commit();
    void rotateBackup();
    bool checkKey(std::string_view key) const;
    void fail(int err);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    Map values_;
    bool persistent_ = false;
    bool ownsFolder_ = false;  // the directory exists and this store holds its lock
    bool lockedOut_ = false;   // another store holds the lock; never write
    int lockFd_ = -1;
    std::string tempSuffix_;      // ".tmp.<pid>": no two writers share a temporary file
    bool dirty_ = false;          // memory holds changes the save file does not
    int failure_ = 0;             // errno of the last failed save, 0 while saving works
    bool retryClockSet_ = false;  // lastAttempt_ holds the time of the failed attempt
    double lastAttempt_ = 0;
    bool fileIsCommitted_ = false;  // the save file is one we wrote or read intact
    std::string committedBytes_;    // its contents, when fileIsCommitted_
    bool backupFailing_ = false;
    bool fullReported_ = false;
    mutable std::set<std::string, std::less<>> reportedKeys_;
};

}  // namespace sb
