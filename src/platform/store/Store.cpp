/*
 * Keeps a map of integers in memory and mirrors it to a checksummed text file. set() edits the map
 * and raises dirty_; flush(), flushIfDue() and the destructor lead to commit(), which claims the
 * folder, writes a temporary file, turns the old save into the backup and renames the new one into
 * place. Opening goes the other way: parse() accepts a file whole or not at all, and open() falls
 * back from save file to backup to empty. dirty_, failure_ and lockedOut_ carry the outcome from
 * one call to the next.
 */
#include "platform/store/Store.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/SaveFile.h"

namespace sb {
namespace {

constexpr std::string_view kChecksumPrefix = "#fnv1a64 ";
constexpr std::size_t kChecksumDigits = 16;
// Distinct invalid keys remembered for log-once; past this they are ignored silently.
constexpr std::size_t kMaxReportedKeys = 64;

// Starts from the FNV-1a offset basis and XORs a byte in before multiplying by the prime; swapping
// the two gives a different hash. The unsigned product wraps modulo 2^64 as the algorithm expects.
uint64_t fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Fills from the right, lowest four bits last, and keeps the leading zeros: 0x2f becomes fourteen
// zeros and "2f". parseHex64() relies on this fixed width.
std::string hex64(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(kChecksumDigits, '0');
    for (std::size_t i = kChecksumDigits; i-- > 0;) {
        out[i] = kDigits[value & 0xf];
        value >>= 4;
    }
    return out;
}

// Sixteen digits of four bits fill the 64 bits exactly, so the shift loses nothing. Upper case is
// refused, which leaves one accepted spelling per checksum.
std::optional<uint64_t> parseHex64(std::string_view text) {
    if (text.size() != kChecksumDigits) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = (value << 4) | digit;
    }
    return value;
}

// Decimal as serialise() writes it: an optional '-', no '+', no leading zeros, no "-0".
std::optional<int32_t> parseValue(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // Ten digits is the length of 2147483647. The largest text let through, 9999999999, fits
    // easily in int64_t, so the range can be checked once after the loop.
    if (text.empty() || text.size() > 10) return std::nullopt;
    if (text.front() == '0' && (text.size() > 1 || negative)) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Negating in 64 bits lets -2147483648 through, while 2147483648 without a sign is refused
    // below.
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

// A key as it may appear in a log line: control and non-ASCII bytes escaped, long keys cut.
std::string printable(std::string_view key) {
    constexpr std::size_t kShown = 80;
    std::string out;
    for (std::size_t i = 0; i < key.size() && i < kShown; ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        // Quotes and backslashes are escaped too, so a key cannot appear to end its own quotes in
        // the log or imitate an escape.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("\\x{:02x}", c);
        }
    }
    if (key.size() > kShown) out += "...";
    return out;
}

// Logging must not be the way an exception leaves the store.
template <class... Args>
void note(fmt::format_string<Args...> format, Args&&... args) noexcept {
    try {
        log(fmt::format(format, std::forward<Args>(args)...));
    } catch (...) {
    }
}

}  // namespace

// The allowed set has no '=', '#' or newline, so a key can neither break a line of the file nor
// pass for the checksum line. The explicit ranges keep the answer independent of the locale.
bool Store::validKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string Store::serialise(const Values& values) {
    std::string out;
    // 24 bytes per entry is an estimate, and longer entries just make the string grow. The 17 is
    // the 16 checksum digits and their newline.
    out.reserve(kVersionLine.size() + 1 + values.size() * 24 + kChecksumPrefix.size() + 17);
    out += kVersionLine;
    out += '\n';
    for (const auto& [key, value] : values) {
        out += key;
        out += '=';
        out += std::to_string(value);
        out += '\n';
    }
    // Hashed before the checksum line is added, so the sum covers the version line and the entries
    // with their newlines, the same range parse() hashes.
    std::string sum = hex64(fnv1a64(out));
    out += kChecksumPrefix;
    out += sum;
    out += '\n';
    return out;
}

std::optional<Store::Values> Store::parse(std::string_view bytes) noexcept {
    try {
        // Requiring two bytes keeps size() - 2 below from wrapping around. A file cut off inside
        // its last line has no final newline and is refused here.
        if (bytes.size() > kMaxFileSize || bytes.size() < 2 || bytes.back() != '\n') {
            return std::nullopt;
        }
        // The last line is the checksum of everything before it.
        std::size_t sumStart = bytes.rfind('\n', bytes.size() - 2);
        if (sumStart == std::string_view::npos) return std::nullopt;
        ++sumStart;
        // The length leaves out the final newline, so parseHex64() gets the digits alone.
        std::string_view sumLine = bytes.substr(sumStart, bytes.size() - 1 - sumStart);
        if (sumLine.substr(0, kChecksumPrefix.size()) != kChecksumPrefix) return std::nullopt;
        auto sum = parseHex64(sumLine.substr(kChecksumPrefix.size()));
        // Ends just after a newline, because sumStart was moved past the one that was found. The
        // searches below depend on that.
        std::string_view covered = bytes.substr(0, sumStart);
        if (!sum || *sum != fnv1a64(covered)) return std::nullopt;

        std::size_t lineEnd = covered.find('\n');
        // Checked after the checksum: an intact file with another version line is refused as well.
        // lineEnd is a real position here, so adding 1 to it cannot wrap.
        if (covered.substr(0, lineEnd) != kVersionLine) return std::nullopt;
        Values values;
        std::size_t pos = lineEnd + 1;
        while (pos < covered.size()) {
            lineEnd = covered.find('\n', pos);  // found: covered ends with '\n'
            std::string_view line = covered.substr(pos, lineEnd - pos);
            pos = lineEnd + 1;
            // Splits at the first '='. In "a=1=2" the value text is "1=2", which parseValue()
            // refuses.
            std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) return std::nullopt;
            std::string_view key = line.substr(0, eq);
            auto value = parseValue(line.substr(eq + 1));
            if (!validKey(key) || !value) return std::nullopt;
            // emplace() does not overwrite, so a repeated key shows up as a failed insertion and
            // condemns the whole file instead of one of the values winning.
            if (!values.emplace(std::string(key), *value).second) return std::nullopt;
            if (values.size() > kMaxKeys) return std::nullopt;
        }
        return values;
    } catch (...) {
        return std::nullopt;
    }
}

Store::Store() = default;

Store::Store(std::filesystem::path dir)
    : dir_(std::move(dir)), file_(dir_ / std::string(kFileName)), persistent_(true) {
    try {
        open();
    } catch (...) {
        // Only allocation can throw in open(); the game goes on with what was read, if any.
        note("store: could not open the save file, starting empty");
        values_.clear();
        dirty_ = true;
    }
}

// Commits before unlocking, so the last write still happens under the lock. An exception leaving a
// destructor would end the program, hence the catch.
Store::~Store() {
    try {
        if (persistent_ && dirty_ && !lockedOut_) commit();
    } catch (...) {
    }
    SaveFile::unlock(lockFd_);
}

// Appends to the file name instead of adding a path component: ".bak" gives progress.sav.bak.
// Staying in the same directory matters for the renames and hard links made with these names.
std::filesystem::path Store::sibling(std::string_view suffix) const {
    std::filesystem::path p = file_;
    p += std::string(suffix);
    return p;
}

// A file that is too large, unreadable or refused by parse() counts as Damaged, so Missing is left
// for a file that is not there. The raw bytes are kept with a valid result because rotateBackup()
// may have to write them out again.
Store::Loaded Store::loadFile(const std::filesystem::path& file) {
    Loaded loaded;
    SaveFile::ReadResult read = SaveFile::read(file, kMaxFileSize);
    if (read.status == SaveFile::ReadStatus::Missing) return loaded;
    loaded.state = Load::Damaged;
    if (read.status != SaveFile::ReadStatus::Ok) return loaded;
    auto values = parse(read.bytes);
    if (!values) return loaded;
    loaded.state = Load::Valid;
    loaded.values = std::move(*values);
    loaded.bytes = std::move(read.bytes);
    return loaded;
}

// Returns a phrase for the caller's log line, whether or not the rename worked; a failed move does
// not stop the recovery.
std::string Store::keepAside(const std::filesystem::path& damaged) {
    std::filesystem::path aside = damaged;
    aside += ".corrupt";
    int err = SaveFile::rename(damaged, aside);
    if (err != 0) {
        return fmt::format("{} could not be moved aside ({})", damaged.string(),
                           SaveFile::describe(err));
    }
    return fmt::format("kept as {}", aside.string());
}

namespace {

// The cause of a failed save as the player is told it.
std::string causeOf(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "the disk is full";
        case EACCES:
        case EPERM:
        case EROFS:
            return "the save folder is not writable";
        case ENOENT:
        case ENOTDIR:
        case EEXIST:
        case EINVAL:
            return "the save folder is missing or is not a folder";
        case EIO:
            return "the disk reported an error";
        default:
            break;
    }
    std::string text = SaveFile::describe(err);
    // The text lands in the middle of a sentence in problem(), so its capital is lowered.
    // std::tolower() is undefined for negative values, hence the cast to unsigned char.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// ENOTSUP and EOPNOTSUPP have the same value on Linux, where a switch listing both would not
// compile.
bool lockingUnsupported(int err) {
    return err == ENOLCK || err == ENOTSUP || err == EOPNOTSUPP || err == EINVAL;
}

}  // namespace

// Makes the directory and takes its lock; 0 once this store may write there. Only the holder
// of the lock removes what an interrupted save left behind, so a second copy starting never
// deletes the temporary file the first is writing.
int Store::takeFolder() {
    if (ownsFolder_) return 0;
    // Being locked out is final for this store, even if the other holder goes away. Other errors
    // leave both flags unset, so the next commit() tries the folder again.
    if (lockedOut_) return EWOULDBLOCK;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) return ec.value() != 0 ? ec.value() : EIO;
    int err = SaveFile::lock(dir_ / std::string(kLockFileName), lockFd_);
    if (err == EWOULDBLOCK) {
        lockedOut_ = true;
        note("{} ({})", kLockedOutMessage, dir_.string());
        return err;
    }
    if (lockingUnsupported(err)) {
        // A file system without locks still saves; only the guard against a second copy is lost.
        note("store: the save folder {} cannot be locked ({}), saving without the lock",
             dir_.string(), SaveFile::describe(err));
        err = 0;
    }
    if (err != 0) return err;
    ownsFolder_ = true;
    removeLeftovers();
    return 0;
}

// The prefixes leave out the process id, so files from earlier processes match too. Both are
// needed: progress.sav.bak.tmp.77 does not start with progress.sav.tmp. The save file, the backup
// and the .corrupt files match neither.
void Store::removeLeftovers() {
    const std::string tempPrefix = std::string(kFileName) + ".tmp";
    const std::string backupTempPrefix = std::string(kFileName) + ".bak.tmp";
    std::error_code ec;
    // Collected first and deleted afterwards, so the directory does not change while it is being
    // listed. If the listing fails midway, what was found so far is still removed.
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(tempPrefix) || name.starts_with(backupTempPrefix))
            leftovers.push_back(it->path());
    }
    for (const auto& file : leftovers)
        SaveFile::removeIfPresent(file);
}

void Store::open() {
    // A locked-out store is not reported here because takeFolder() has already logged it; it goes
    // on to read the files.
    if (int err = takeFolder(); err != 0 && !lockedOut_) {
        note("store: cannot use save directory {} ({}), changes kept in memory only", dir_.string(),
             SaveFile::describe(err));
        failure_ = err;
        std::error_code ec;
        if (!std::filesystem::is_directory(dir_, ec)) return;
        // A folder that exists but cannot be written to is still read.
    }

    Loaded main = loadFile(file_);
    if (main.state == Load::Valid) {
        // Map and Values have different comparator types, so the entries are copied as a range.
        // Map's std::less<> lets a string_view be looked up without building a string.
        values_.insert(main.values.begin(), main.values.end());
        committedBytes_ = std::move(main.bytes);
        fileIsCommitted_ = true;
        return;
    }
    std::filesystem::path backupFile = sibling(".bak");
    Loaded backup = loadFile(backupFile);
    if (main.state == Load::Missing && backup.state == Load::Missing) return;  // first run

    // Only the folder's writer moves anything; a locked-out copy reads what it can.
    auto aside = [&](const std::filesystem::path& damaged) {
        return ownsFolder_ ? keepAside(damaged) : damaged.string() + " left in place";
    };
    // Damaged files are moved before the commit() below, whose rename would otherwise replace the
    // damaged save file.
    std::string mainNote = main.state == Load::Damaged ? aside(file_) : std::string();
    std::string backupNote = backup.state == Load::Damaged ? aside(backupFile) : std::string();
    if (main.state == Load::Damaged) {
        if (backup.state == Load::Valid) {
            note("store: damaged save file {}, using backup", mainNote);
        } else if (backup.state == Load::Missing) {
            note("store: damaged save file {}, no backup, starting empty", mainNote);
        } else {
            note("store: damaged save file {}, damaged backup {}, starting empty", mainNote,
                 backupNote);
        }
    } else if (backup.state == Load::Valid) {
        note("store: save file {} missing, using backup", file_.string());
    } else {
        note("store: save file {} missing, damaged backup {}, starting empty", file_.string(),
             backupNote);
    }

    // With no valid backup dirty_ stays false, so nothing is written until a set() changes
    // something.
    if (backup.state != Load::Valid) return;
    values_.insert(backup.values.begin(), backup.values.end());
    // Put the save file back now, so the next run starts clean instead of recovering again.
    // The backup stays as it is: with no committed save file there is nothing to rotate.
    dirty_ = true;
    // The result can be ignored: a failed commit leaves dirty_ and failure_ set, and flushIfDue()
    // tries again.
    if (ownsFolder_) commit();
}

// Remembers a bad key before logging it, so a lookup repeated every frame gives one line. The
// catch keeps a failed allocation from escaping through get() and has(), which have none of their
// own.
bool Store::checkKey(std::string_view key) const {
    if (validKey(key)) return true;
    try {
        if (reportedKeys_.size() < kMaxReportedKeys &&
            reportedKeys_.find(key) == reportedKeys_.end()) {
            reportedKeys_.emplace(key);
            note("store: ignoring invalid key \"{}\"", printable(key));
        }
    } catch (...) {
    }
    return false;
}

// Absent and invalid keys read 0 just like a stored 0; has() tells a stored 0 apart.
int32_t Store::get(std::string_view key) const {
    if (!checkKey(key)) return 0;
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool Store::has(std::string_view key) const {
    if (!checkKey(key)) return false;
    return values_.find(key) != values_.end();
}

bool Store::set(std::string_view key, int32_t value) {
    try {
        if (!checkKey(key)) return false;
        auto it = values_.find(key);
        if (it != values_.end()) {
            // Readers write clamped values back every time; an unchanged value costs nothing.
            if (it->second == value) return true;
            it->second = value;
        } else {
            // A full store still accepts new values for keys it has. At the limit the file holds
            // 10000 lines of at most 64 + 1 + 11 + 1 = 77 bytes, 770000 in all plus two short
            // lines, below the 1048576 that parse() allows.
            if (values_.size() >= kMaxKeys) {
                if (!fullReported_) {
                    fullReported_ = true;
                    note("store: full ({} keys), ignoring new key \"{}\"", kMaxKeys,
                         printable(key));
                }
                return false;
            }
            values_.emplace(std::string(key), value);
        }
        // Reached after the map has changed, so an exception from emplace() leaves both the map
        // and the flag as they were.
        dirty_ = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool Store::flush() {
    // A recorded failure forces an attempt even without unsaved changes, since a successful
    // commit() is what clears failure_.
    if (!dirty_ && failure_ == 0) return true;
    // With the clock cleared, a failure here does not delay the next flushIfDue(), which tries at
    // once.
    retryClockSet_ = false;
    try {
        return commit();
    } catch (...) {
        return false;
    }
}

bool Store::flushIfDue(double now) {
    if (!dirty_ && failure_ == 0) return true;
    if (lockedOut_) return !dirty_;
    // After a failure at 10.0, a call at 10.4 returns false without touching the disk and one at
    // 11.0 tries again. A time before lastAttempt_ counts as due, so a clock that starts over
    // cannot hold saving back.
    if (failure_ != 0 && retryClockSet_ && now >= lastAttempt_ &&
        now - lastAttempt_ < kRetrySeconds) {
        return false;
    }
    bool saved = false;
    try {
        saved = commit();
    } catch (...) {
    }
    if (!saved) {
        retryClockSet_ = true;
        lastAttempt_ = now;
    }
    return saved;
}

// Being locked out outranks an earlier failure, since retrying will not help then.
Store::Saving Store::saving() const {
    if (lockedOut_) return Saving::LockedOut;
    return failure_ != 0 ? Saving::Failing : Saving::Working;
}

std::string Store::problem() const {
    switch (saving()) {
        case Saving::Working:
            return {};
        case Saving::LockedOut:
            return std::string(kLockedOutMessage);
        case Saving::Failing:
            break;
    }
    return "Progress could not be saved: " + causeOf(failure_) +
           ". It is kept while the game runs and saved as soon as that works again.";
}

// Logs on the change from working to failing, so retries do not fill the log. The errno is
// replaced each time, so problem() names the latest cause.
void Store::fail(int err) {
    if (failure_ == 0) {
        note("store: could not save {} ({}), changes kept in memory only", file_.string(),
             SaveFile::describe(err));
    }
    failure_ = err;
}

void Store::rotateBackup() {
    // The committed save file becomes the backup: a hard link costs no copy; where links are
    // not supported, the bytes we know it holds are written instead.
    std::filesystem::path backupFile = sibling(".bak");
    std::filesystem::path scratch = sibling(".bak" + tempSuffix_);
    int err = SaveFile::linkOver(file_, scratch, backupFile);
    if (err != 0) {
        // Written under the scratch name first, so the old backup stays in place until the rename.
        err = SaveFile::writeSynced(scratch, committedBytes_);
        if (err == 0) err = SaveFile::rename(scratch, backupFile);
        if (err != 0) SaveFile::removeIfPresent(scratch);
    }
    if (err != 0 && !backupFailing_) {
        note("store: could not update backup {} ({})", backupFile.string(),
             SaveFile::describe(err));
    }
    // A backup failure is logged once per run of failures and is not passed to commit(): the save
    // itself goes ahead.
    backupFailing_ = err != 0;
}

// dirty_ is cleared after the last step has succeeded, so a failure on the way leaves the changes
// marked for the next attempt.
bool Store::commit() {
    if (!persistent_) {
        dirty_ = false;
        return true;
    }
    if (lockedOut_) return false;
    if (int err = takeFolder(); err != 0) {
        if (!lockedOut_) fail(err);
        return false;
    }
    // Named after the process that writes it (taken now, so a forked child has its own).
    tempSuffix_ = ".tmp." + std::to_string(::getpid());
    Values snapshot(values_.begin(), values_.end());
    std::string bytes = serialise(snapshot);
    std::filesystem::path temp = sibling(tempSuffix_);

    int err = SaveFile::writeSynced(temp, bytes);
    bool replaced = false;
    if (err == 0) {
        // Must come before the rename, while file_ still names the old contents. A hard link made
        // now keeps them reachable once that name moves to the new file.
        if (fileIsCommitted_) rotateBackup();
        err = SaveFile::rename(temp, file_);
        if (err != 0) SaveFile::removeIfPresent(temp);
        replaced = err == 0;
    }
    if (replaced) {
        // Updated once the rename has succeeded, even if the directory sync then fails: file_
        // already holds the new bytes, and the copy in rotateBackup() must match it.
        committedBytes_ = std::move(bytes);
        fileIsCommitted_ = true;
        err = SaveFile::syncDirectory(dir_);
    }
    if (err != 0) {
        fail(err);
        return false;
    }
    if (failure_ != 0) note("store: saving {} works again", file_.string());
    failure_ = 0;
    dirty_ = false;
    retryClockSet_ = false;
    return true;
}

std::vector<std::pair<std::string, int32_t>> Store::entries() const {
    return {values_.begin(), values_.end()};
}

// Empty variables count as unset. XDG_DATA_HOME=/data gives /data/shiftbot; a relative value falls
// through to HOME, then to the password database, and last to the current directory.
std::filesystem::path Store::defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "shiftbot";
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return home / ".local" / "share" / "shiftbot";
}

}  // namespace sb
