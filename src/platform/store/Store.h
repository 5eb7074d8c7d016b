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
// Every set() is on disk before it returns: the whole store is serialised, written to a
// temporary file, read back, fsynced, renamed over the save file, and the directory is
// fsynced. The file it replaces becomes the one backup generation. A damaged save file never
// stops the game: it is moved aside as `<file>.corrupt`, the backup (or an empty store) is
// used, and the event is logged once. No operation throws.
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

    Store();                                    // memory only, nothing written
    explicit Store(std::filesystem::path dir);  // opens or creates dir/progress.sav
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t get(std::string_view key) const;  // an absent key reads 0
    bool has(std::string_view key) const;
    // False when the key is invalid, the store is full, or the disk write failed; after a
    // failed write the new value still holds in memory and goes to disk with the next set.
    bool set(std::string_view key, int32_t value);
    std::vector<std::pair<std::string, int32_t>> entries() const;  // sorted by key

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
    std::string keepAside(const std::filesystem::path& damaged);
    bool commit();
    void rotateBackup();
    bool checkKey(std::string_view key) const;

    std::filesystem::path dir_;
    std::filesystem::path file_;
    Map values_;
    bool persistent_ = false;
    bool usable_ = false;           // the save directory exists; no write is tried otherwise
    bool diskCurrent_ = true;       // the save file holds what memory holds
    bool fileIsCommitted_ = false;  // the save file is one we wrote or read intact
    std::string committedBytes_;    // its contents, when fileIsCommitted_
    bool writeFailing_ = false;
    bool backupFailing_ = false;
    bool fullReported_ = false;
    mutable std::set<std::string, std::less<>> reportedKeys_;
};

}  // namespace sb
