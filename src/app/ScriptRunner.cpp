/*
 * Runs an automation script against a World, one line at a time. run reads a line, runLine splits
 * it and finds its handler in commands(), and the handler's Status decides whether the run goes
 * on. Handlers move the game forward only through frames(), which asks the host for each frame, so
 * a command that just injects input takes effect when a later one runs frames. where_ carries the
 * script position into messages, anyFailed_ remembers failed checks until the end, and logLines_
 * collects log output for the conditions of expect and until.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Expectation.h"
#include "app/SceneDump.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace sb {

namespace {

// Accepts a word only if all of it is a decimal integer within lo and hi. When the result is
// false, out may still have been changed.
bool wholeNumber(const ScriptToken& t, long long lo, long long hi, long long& out) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an old value
    // would make a good number fail.
    errno = 0;
    out = std::strtoll(t.text.c_str(), &end, 10);
    return errno == 0 && end == t.text.c_str() + t.text.size() && out >= lo && out <= hi;
}

// Text as JSON can carry it: a byte that is not part of valid UTF-8 (a script may write any
// bytes into a label) is shown as \xHH instead of making the output unwritable.
std::string printable(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
        }
        // len is 0 for a byte that cannot start a character, such as 0xFF, and the second test
        // catches a sequence cut off by the end of the text, which also keeps the loop below
        // inside the buffer.
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char b = p[i + k];
            // Only the second byte has a range that depends on the first; later ones need just the
            // ordinary continuation range.
            ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += fmt::format("\\x{:02X}", c);
            // Only the bad byte is skipped, so valid text right after it survives: the bytes E2 41
            // 42 come out as \xE2 followed by AB.
            ++i;
        }
    }
    return out;
}

// References are written as the name of the object, or null, rather than followed, so a cycle of
// references cannot make this recurse without end.
nlohmann::json toJson(const Value& v) {
    struct Visitor {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(bool b) const { return b; }
        nlohmann::json operator()(int64_t i) const { return i; }
        nlohmann::json operator()(double d) const { return d; }
        nlohmann::json operator()(const std::string& s) const { return printable(s); }
        nlohmann::json operator()(const Vec2& a) const { return {a.x, a.y}; }
        nlohmann::json operator()(const Vec3& a) const { return {a.x, a.y, a.z}; }
        nlohmann::json operator()(const Vec4& a) const { return {a.x, a.y, a.z, a.w}; }
        nlohmann::json operator()(const Quat& q) const {
            // Rotations are printed as the same three angles that .x, .y and .z read.
            Vec3 e = math::eulerAngles(q);
            return {e.x, e.y, e.z};
        }
        nlohmann::json operator()(SceneObject* o) const {
            return o ? nlohmann::json(printable(o->name())) : nlohmann::json(nullptr);
        }
        nlohmann::json operator()(Component* c) const {
            return c ? nlohmann::json(printable(c->object().name())) : nlohmann::json(nullptr);
        }
        nlohmann::json operator()(const Value::List& l) const {
            // Made an array explicitly, since a default json value is null and an empty list would
            // print as null instead of [].
            nlohmann::json a = nlohmann::json::array();
            for (const Value& e : l)
                a.push_back(toJson(e));
            return a;
        }
    };
    return std::visit(Visitor{}, v.v);
}

// A list of numbers written for a vector or a rotation field becomes one.
Value shapedLike(const Value& like, Value v) {
    auto* list = v.as<Value::List>();
    if (!list) return v;
    std::vector<float> n;
    for (const Value& e : *list) {
        double d;
        // One entry that is not a number leaves the list as it was written.
        if (!e.toNumber(d)) return v;
        n.push_back(static_cast<float>(d));
    }
    // The count has to fit as well: [1, 2, 3] becomes a Vec3 for a Vec3 field but stays a list for
    // a Vec2 field. A rotation is written as three numbers too, so it leaves here as a Vec3, not a
    // Quat.
    if (like.is<Vec2>() && n.size() == 2) return Vec2(n[0], n[1]);
    if ((like.is<Vec3>() || like.is<Quat>()) && n.size() == 3) return Vec3(n[0], n[1], n[2]);
    if (like.is<Vec4>() && n.size() == 4) return Vec4(n[0], n[1], n[2], n[3]);
    return v;
}

// Builds a Value from parsed JSON, going into arrays. Null and JSON objects both end as an empty
// Value.
Value fromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return Value(j.get<bool>());
    // Tested before is_number, which is true for integers as well; in the other order 3 would
    // become a double.
    if (j.is_number_integer()) return Value(j.get<int64_t>());
    if (j.is_number()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_array()) {
        Value::List l;
        for (auto& e : j)
            l.push_back(fromJson(e));
        return Value(std::move(l));
    }
    return Value();
}

}  // namespace

ScriptRunner::ScriptRunner(World& world, Host host, std::ostream& out, std::ostream& err)
    : world_(world),
      host_(std::move(host)),
      out_(out),
      err_(err),
      resolver_(world),
      sink_(addLogSink([this](std::string_view line) { logLines_.emplace_back(line); })) {}

ScriptRunner::~ScriptRunner() {
    // The sink captured this in the constructor, so leaving it registered would have later log
    // lines written into a destroyed runner.
    removeLogSink(sink_);
}

// Takes characters straight from the stream buffer so that it can stop at the length limit and
// look at errno. A last line without a newline still counts: for "a\nb" the calls give Line "a",
// Line "b", then End.
ScriptRunner::Read ScriptRunner::readLine(std::istream& in, std::string& line, std::string& why) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf || in.bad()) return Read::Error;
    if (!in.good()) return Read::End;
    // An errno left by earlier work would make a normal end of file look like a failed read.
    errno = 0;
    try {
        for (;;) {
            const int c = buf->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                // A file read to its end and one whose read failed look alike here; errno
                // tells them apart (EISDIR for a folder, EIO for a failing disk).
                if (errno != 0) {
                    why = std::strerror(errno);
                    // Marks the stream so that a further call reports Error again instead of a
                    // plain end.
                    in.setstate(std::ios::badbit);
                    return Read::Error;
                }
                in.setstate(std::ios::eofbit);
                return line.empty() ? Read::End : Read::Line;
            }
            if (c == '\n') return Read::Line;
            // Tested after the newline, so a line of exactly kMaxLineLength characters is still
            // accepted.
            if (line.size() >= kMaxLineLength) return Read::TooLong;
            line.push_back(static_cast<char>(c));
        }
    } catch (const std::exception& e) {
        why = errno != 0 ? std::strerror(errno) : e.what();
        return Read::Error;
    }
}

// Returns 0 when everything held, 1 when a check failed or the game ended too early, and 2 when
// the script could not be read or a line was wrong.
int ScriptRunner::run(std::istream& script, const std::string& name) {
    name_ = name;
    std::string line;
    // Each line runs as soon as it is read: a script fed through a pipe drives the game while
    // it is written, and an endless one costs no more memory than its longest line.
    auto next = [&](int number) -> std::optional<int> {
        std::string why;
        switch (readLine(script, line, why)) {
            case Read::Line:
                return std::nullopt;
            case Read::End:
                return -1;
            case Read::TooLong:
                err_ << name_ << ":" << number << ": error: a line longer than " << kMaxLineLength
                     << " characters\n";
                return 2;
            case Read::Error:
                err_ << name_ << ":" << number << ": error: cannot read the script"
                     << (why.empty() ? "" : " (" + why + ")") << '\n';
                return 2;
        }
        return 2;
    };
    for (int number = 1;; ++number) {
        // An empty result means a line is ready in line. A value means stop: 2 is an error already
        // reported, and -1 is the ordinary end of the script.
        if (auto stop = next(number)) {
            if (*stop >= 0) return *stop;
            break;
        }
        Status s = runLine(line, number);
        if (s == Status::Error) return 2;
        if (s == Status::Failed) return 1;
        if (s == Status::Ended) {
            // The game is over, so the remaining lines are only read, to tell whether the script
            // still had something to do.
            for (int k = number + 1;; ++k) {
                if (auto stop = next(k)) {
                    if (*stop >= 0) return *stop;
                    break;
                }
                std::vector<ScriptToken> t;
                std::string e;
                // Blank lines and comments do not count as work left over; a line that cannot be
                // split does.
                if (ScriptLine::split(line, t, e) && t.empty()) continue;
                err_ << where_ << "the game ended before the script did (line " << k
                     << " did not run)\n";
                return 1;
            }
            break;
        }
    }
    // A failed expect does not stop the run, so its result has to be picked up here.
    return anyFailed_ ? 1 : 0;
}

// key, keydown and keyup share one handler that tells them apart by the first word, so renaming
// one of them here means changing cmdKey too.
const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
    // Every command a script can write: the runner looks a line's first word up here, `help`
    // prints the usage, and an unknown word gets the list of names.
    static const std::vector<Command> table = {
        {"frames", &ScriptRunner::cmdFrames, "frames N", "run N frames"},
        {"wait", &ScriptRunner::cmdWait, "wait SECONDS", "run the frames of that much game time"},
        {"click", &ScriptRunner::cmdClick, "click X", "press and release button X"},
        {"call", &ScriptRunner::cmdCall, "call X.op [ARG]", "run a bound operation now"},
        {"key", &ScriptRunner::cmdKey, "key K", "K down in the next frame, up in the one after"},
        {"keydown", &ScriptRunner::cmdKey, "keydown K", "K down from the next frame on"},
        {"keyup", &ScriptRunner::cmdKey, "keyup K", "K up from the next frame on"},
        {"stick", &ScriptRunner::cmdStick, "stick NAME X Y | stick NAME release",
         "hold an on-screen stick, or let it go"},
        {"mouse", &ScriptRunner::cmdMouse, "mouse down|move|up X Y",
         "the mouse at a window position"},
        {"focus", &ScriptRunner::cmdFocus, "focus off|on", "the window loses or regains the focus"},
        {"expect", &ScriptRunner::cmdExpect, "expect CONDITION",
         "check a condition; a failure is reported and the run goes on"},
        {"until", &ScriptRunner::cmdUntil, "until CONDITION within SECONDS",
         "run frames until it holds"},
        {"set", &ScriptRunner::cmdSet, "set prefs KEY N | set OPERAND VALUE", "prepare a state"},
        {"print", &ScriptRunner::cmdPrint, "print OPERAND", "{\"OPERAND\": value} on the output"},
        {"dump", &ScriptRunner::cmdDump, "dump [--describe]",
         "the scene tree on the output (--describe: with what each field means)"},
        {"screenshot", &ScriptRunner::cmdScreenshot, "screenshot FILE",
         "windowed or offscreen runs only"},
        {"help", &ScriptRunner::cmdHelp, "help", "this list on the output"},
    };
    return table;
}

std::string ScriptRunner::usage() {
    std::string out;
    for (const Command& c : commands()) {
        std::string line(c.usage);
        // Pads the usage to 38 characters so the meanings line up: "frames N" gets 30 blanks. The
        // size plus one keeps at least one blank after a usage too long for the column.
        line.resize(std::max<size_t>(line.size() + 1, 38), ' ');
        out += line + c.meaning + "\n";
    }
    return out + "conditions:\n" + Expectation::usage();
}

ScriptRunner::Status ScriptRunner::cmdHelp(const Tokens& t) {
    if (t.size() != 1) return error("help takes nothing after it");
    out_ << usage();
    // Flushed so that a program reading the output through a pipe gets the answer before the next
    // command runs.
    out_.flush();
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::cmdDump(const Tokens& t) {
    const bool describe = t.size() == 2 && !t[1].quoted && t[1].text == "--describe";
    if (t.size() != 1 && !describe)
        return error("dump takes nothing after it, or --describe for each field's meaning");
    SceneDump::write(world_, out_, describe);
    out_.flush();
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::runLine(std::string_view line, int lineNumber) {
    // Set before anything can fail, because error and failure put it in front of their messages. A
    // line number of 0 or less means the line has no place in a script, and the prefix stays
    // empty.
    where_ = lineNumber > 0 ? name_ + ":" + std::to_string(lineNumber) + ": " : "";
    Tokens t;
    std::string err;
    if (!ScriptLine::split(line, t, err)) return error(err);
    if (t.empty()) return Status::Ok;
    const std::string& cmd = t[0].text;
    if (t[0].quoted) return error("a command is a word, not a quoted text");
    for (const Command& c : commands()) {
        // The handler gets all words including its own name, so its arguments begin at t[1].
        if (cmd == c.name) return (this->*c.run)(t);
    }
    std::string names;
    for (const Command& c : commands())
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return error("unknown command \"" + cmd + "\" (" + names + ")");
}

// For a script that is itself wrong: run stops at once with 2. It leaves anyFailed_ alone, which
// is for checks the game did not meet.
ScriptRunner::Status ScriptRunner::error(const std::string& message) {
    err_ << where_ << "error: " << message << '\n';
    return Status::Error;
}

// For a game that did not do what the script asked. Returning this status from a handler ends the
// run with 1; a handler that drops it lets the run continue, and anyFailed_ still turns the final
// result into 1.
ScriptRunner::Status ScriptRunner::failure(const std::string& message) {
    err_ << where_ << message << '\n';
    anyFailed_ = true;
    return Status::Failed;
}

// Stops at the first frame the host refuses, and every caller passes Ended on so that run sees it.
// With n = 0 no frame runs and the result is Ok.
ScriptRunner::Status ScriptRunner::frames(int n) {
    for (int i = 0; i < n; ++i) {
        if (!host_.frame()) return Status::Ended;
    }
    return Status::Ok;
}

// Part of a frame counts as a whole one: a quotient of 5.3 gives 6 frames, while 5.00001 gives 5,
// because 1e-4 is taken off before rounding up.
int ScriptRunner::framesFor(double seconds) const {
    // Whole frames, forgiving the float error of seconds / frame time; bounded before the
    // conversion, which past the range of int would be undefined.
    const double frames = std::ceil(seconds / host_.frameTime - 1e-4);
    // Written as a negation so that a NaN also ends up as 0 frames.
    if (!(frames > 0)) return 0;
    return frames >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(frames);
}

// Returns an empty string when seconds holds a usable value, otherwise the message to report; what
// is the word the message begins with.
std::string ScriptRunner::secondsError(const char* what, const ScriptToken& t,
                                       double& seconds) const {
    if (!ScriptLine::number(t, seconds))
        return std::string(what) + " takes a number of seconds, got \"" + t.text + "\"";
    if (seconds < 0 || seconds > kMaxSeconds)
        return std::string(what) + " takes from 0 to " + fmt::format("{:g}", kMaxSeconds) +
               " seconds (a day of game time), got " + t.text;
    return {};
}

ScriptRunner::Status ScriptRunner::cmdFrames(const Tokens& t) {
    long long n;
    // The upper limit fits an int, so the cast below loses nothing.
    if (t.size() != 2 || !wholeNumber(t[1], 0, 100'000'000, n))
        return error("frames takes a whole number of frames");
    return frames(static_cast<int>(n));
}

ScriptRunner::Status ScriptRunner::cmdWait(const Tokens& t) {
    double s;
    if (t.size() != 2) return error("wait takes a number of seconds");
    if (std::string e = secondsError("wait", t[1], s); !e.empty()) return error(e);
    return frames(framesFor(s));
}

ScriptRunner::Status ScriptRunner::cmdClick(const Tokens& t) {
    if (t.size() != 2) return error("click takes one button");
    Operand x;
    std::string err;
    if (!resolver_.resolve(t[1].text, x, err)) return error(err);
    // The operand may name the button itself, or the object or another component of the object
    // that carries it.
    Button* b = dynamic_cast<Button*>(x.component());
    if (!b && x.object()) b = x.object()->component<Button>();
    if (!b) return error(t[1].text + " is not a button (" + x.value.toString() + ")");
    // Naming something that is no button is an error in the script, but a button that cannot be
    // pressed is a state of the game, so this is a failure.
    if (!UiSystem::of(world_).click(*b))
        return failure("click " + t[1].text + ": the button is hidden, switched off or not " +
                       "interactable");
    // One frame passes so that the lines after this one see the game after the press.
    return frames(1);
}

ScriptRunner::Status ScriptRunner::cmdCall(const Tokens& t) {
    if (t.size() < 2 || t.size() > 3)
        return error("call takes X.operation and at most one argument");
    const std::string& target = t[1].text;
    // Split at the last dot, since the operand in front may contain dots of its own: in
    // "/A/Sphere.001.Op" only "Op" is the operation.
    size_t dot = target.rfind('.');
    if (dot == std::string::npos || dot + 1 == target.size())
        return error("call takes X.operation, e.g. call TimeController_QVD1.Pasue");
    const std::string opName = target.substr(dot + 1);
    Operand x;
    std::string err;
    if (!resolver_.resolve(std::string_view(target).substr(0, dot), x, err)) return error(err);
    Component* comp = nullptr;
    const OpInfo* op = nullptr;
    // A named component is searched alone; its siblings are not tried. A named object offers all
    // its live components, and the first one that has the operation takes the call.
    if (Component* c = x.component()) {
        if (c->type()) op = c->type()->op(opName);
        comp = c;
    } else if (SceneObject* o = x.object()) {
        for (auto& c : o->allComponents()) {
            if (c->isDestroyed() || !c->type()) continue;
            if ((op = c->type()->op(opName))) {
                comp = c.get();
                break;
            }
        }
    } else {
        return error(target.substr(0, dot) + " is neither a component nor an object");
    }
    if (!op) return error(target.substr(0, dot) + " has no operation \"" + opName + "\"");

    Value arg;
    if (t.size() == 3) {
        if (op->arg == ArgKind::None) return error(opName + " takes no argument");
        if (op->arg == ArgKind::Object) {
            Operand a;
            if (!resolver_.resolve(t[2].text, a, err)) return error(err);
            // An operand that names a component is passed as the object it sits on.
            arg = a.object() ? Value(a.object()) : a.value;
        } else if (!parseValue(t, 2, Value(), arg, err)) {
            return error(err);
        }
    }
    try {
        // invoke reports a refused call through a non-empty string, which becomes a script error
        // below; an exception takes the other way out.
        err = op->invoke(*comp, arg);
    } catch (const std::exception& e) {
        // As for a button press: the fault is the game's, logged, and the run goes on.
        logf("error in {}.{}: {}", comp->type()->name, opName, e.what());
        return Status::Ok;
    }
    if (!err.empty()) return error("call " + target + ": " + err);
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::cmdKey(const Tokens& t) {
    if (t.size() != 2) return error(t[0].text + " takes one key name");
    auto key = keyFromName(t[1].text);
    if (!key) return error("unknown key \"" + t[1].text + "\"");
    Input& input = Input::of(world_);
    if (t[0].text == "keydown") {
        // Only injected here: the script must run a frame itself before the game can react.
        input.injectKeyDown(*key);
        return Status::Ok;
    }
    if (t[0].text == "keyup") {
        input.injectKeyUp(*key);
        return Status::Ok;
    }
    input.injectKeyDown(*key);
    // The press needs a frame of its own; injecting down and up together would put both into the
    // same frame. If the game ends in this frame, the release is not injected.
    if (Status s = frames(1); s != Status::Ok) return s;
    input.injectKeyUp(*key);
    return frames(1);
}

ScriptRunner::Status ScriptRunner::cmdFocus(const Tokens& t) {
    // The window going behind another one and coming back (an app sent to the background).
    if (t.size() != 2 || (t[1].text != "off" && t[1].text != "on"))
        return error("focus takes off or on");
    Input::of(world_).injectFocus(t[1].text == "on");
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::cmdStick(const Tokens& t) {
    double x = 0, y = 0;
    // Recognised only in the three-word form, so "stick NAME release 1" falls through to the usage
    // error.
    const bool release = t.size() == 3 && t[2].text == "release";
    if (!release && (t.size() != 4 || !ScriptLine::number(t[2], x) || !ScriptLine::number(t[3], y)))
        return error("stick takes a name and two axis values, or a name and release");
    std::vector<VirtualJoystick*> found;
    for (VirtualJoystick* j : world_.findComponents<VirtualJoystick>(true)) {
        if (j->joystickName == t[1].text) found.push_back(j);
    }
    if (found.empty()) return error("no stick named \"" + t[1].text + "\"");
    // Nothing in the command can choose between sticks of the same name, so the script is stopped
    // instead of moving one of them by chance.
    if (found.size() > 1)
        return error(std::to_string(found.size()) + " sticks are named \"" + t[1].text + "\"");
    if (release) {
        found[0]->release();
    } else {
        found[0]->hold(Vec2(static_cast<float>(x), static_cast<float>(y)));
    }
    return Status::Ok;
}

// The primary mouse button and the pointer, at window pixels from the top-left corner; they
// reach the game in the next frame, as a real mouse's events do.
ScriptRunner::Status ScriptRunner::cmdMouse(const Tokens& t) {
    double x = 0, y = 0;
    if (t.size() != 4 || !ScriptLine::number(t[2], x) || !ScriptLine::number(t[3], y))
        return error("mouse takes down, move or up and a window position X Y");
    const Vec2 at(static_cast<float>(x), static_cast<float>(y));
    Input& input = Input::of(world_);
    if (t[1].text == "down") {
        input.injectPointerDown(0, at);
    } else if (t[1].text == "move") {
        input.injectPointerMove(at);
    } else if (t[1].text == "up") {
        input.injectPointerUp(0, at);
    } else {
        return error("mouse takes down, move or up, not \"" + t[1].text + "\"");
    }
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::cmdExpect(const Tokens& t) {
    Expectation e;
    std::string err, seen;
    // Parsing starts at word 1 because word 0 is the command.
    if (!e.parse(t, 1, err)) return error(err);
    switch (e.evaluate(world_, resolver_, logLines_, seen, err)) {
        case Expectation::Outcome::Holds:
            return Status::Ok;
        case Expectation::Outcome::Error:
            return error("expect " + e.text() + ": " + err);
        case Expectation::Outcome::Fails:
            // Called for its message and for setting anyFailed_. Its Failed status is dropped on
            // purpose, as returning it would stop the run here.
            failure("expect " + e.text() + " failed: saw " + seen);
            return Status::Ok;  // the run goes on, and ends with 1
    }
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::cmdUntil(const Tokens& t) {
    double seconds;
    // Four words are the least: until, one word of condition, within and the seconds. The size
    // test also keeps t.size() - 2 from wrapping around.
    if (t.size() < 4 || t[t.size() - 2].text != "within")
        return error("until takes a condition and \"within SECONDS\"");
    if (std::string e = secondsError("within", t.back(), seconds); !e.empty()) return error(e);
    // The word "until" stays in front, so the condition starts at index 1, just as it does for
    // expect.
    Tokens cond(t.begin(), t.end() - 2);
    Expectation e;
    std::string err, seen;
    if (!e.parse(cond, 1, err)) return error(err);
    const int limit = framesFor(seconds);
    // The condition is checked before the first frame and again after the last. A limit of 3 gives
    // up to four checks and three frames, and "within 0" checks once without running any.
    for (int f = 0;; ++f) {
        switch (e.evaluate(world_, resolver_, logLines_, seen, err)) {
            case Expectation::Outcome::Holds:
                return Status::Ok;
            case Expectation::Outcome::Error:
                return error("until " + e.text() + ": " + err);
            case Expectation::Outcome::Fails:
                break;
        }
        if (f >= limit)
            return failure("until " + e.text() + " within " + t.back().text +
                           " failed: still not so after " + t.back().text + " s; saw " + seen);
        if (Status s = frames(1); s != Status::Ok) return s;
    }
}

ScriptRunner::Status ScriptRunner::cmdSet(const Tokens& t) {
    // Only the unquoted word selects the store; "prefs" in quotes is resolved as an operand.
    if (t.size() >= 2 && t[1].text == "prefs" && !t[1].quoted) {
        long long v;
        if (t.size() != 4 || !wholeNumber(t[3], INT32_MIN, INT32_MAX, v))
            return error("set prefs takes a key and a 32-bit whole number");
        if (!Store::validKey(t[2].text)) return error("not a store key: " + t[2].text);
        Prefs::SetInt(t[2].text, static_cast<int32_t>(v));
        return Status::Ok;
    }
    if (t.size() < 3) return error("set takes what to set and a value");
    Operand x;
    std::string err;
    if (!resolver_.resolve(t[1].text, x, err)) return error(err);
    // A null setter marks an operand that can be read but not written, such as a name or a whole
    // object.
    if (!x.set) return error(t[1].text + " cannot be set by a script");
    Value v;
    // The present value goes along as the model, so a list such as [1, 2, 3] can take the shape of
    // the vector it replaces.
    if (!parseValue(t, 2, x.value, v, err)) return error(err);
    if (std::string e = x.set(v); !e.empty()) return error("set " + t[1].text + ": " + e);
    return Status::Ok;
}

// Reads the value written from word from onwards. The order of the tests decides its type, and
// like matters only for lists.
bool ScriptRunner::parseValue(const Tokens& t, size_t from, const Value& like, Value& out,
                              std::string& err) const {
    const ScriptToken& first = t[from];
    if (!first.quoted && !first.text.empty() && first.text.front() == '[') {
        // A list may contain blanks and so be spread over several words: [1, 2, 3] arrives as
        // three and is joined again before parsing.
        std::string text = ScriptLine::join(t, from);
        // With exceptions turned off, bad JSON comes back as a discarded value, which is checked
        // next.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_array()) {
            err = "not a list: " + text;
            return false;
        }
        out = shapedLike(like, fromJson(j));
        return true;
    }
    // Only a list may take more than one word, so anything left over is reported instead of
    // ignored.
    if (t.size() != from + 1) {
        err = "unexpected \"" + ScriptLine::join(t, from + 1) + "\" (quote a text with blanks)";
        return false;
    }
    long long i;
    double d;
    if (first.quoted) {
        // Quotes are looked at first, so "null", "true" and "5" in quotes stay texts.
        out = Value(first.text);
    } else if (first.text == "null") {
        out = Value();
    } else if (first.text == "true" || first.text == "false") {
        out = Value(first.text == "true");
    } else if (wholeNumber(first, INT64_MIN, INT64_MAX, i)) {
        // Whole numbers are tried before other numbers, so 3 is stored as an integer and 3.0 as a
        // double. One too large for 64 bits fails that test and is read as a double next.
        out = Value(static_cast<int64_t>(i));
    } else if (ScriptLine::number(first, d)) {
        out = Value(d);
    } else if (first.text.front() == '/') {
        // Only a path is looked up here. Any other word, even one shaped like Type.field, is kept
        // as text by the last branch.
        Operand o;
        if (!resolver_.resolve(first.text, o, err)) return false;
        out = o.value;
    } else {
        out = Value(first.text);
    }
    return true;
}

ScriptRunner::Status ScriptRunner::cmdPrint(const Tokens& t) {
    // What `expect` reads besides operands can be printed too, under the same words.
    auto printLine = [&](const std::string& key, nlohmann::json value) {
        // The key goes through printable as well, because dump throws on text that is not valid
        // UTF-8 and the operand is whatever the script wrote.
        out_ << nlohmann::json{{printable(key), std::move(value)}}.dump() << '\n';
        out_.flush();
        return Status::Ok;
    };
    // Left empty for a quoted word, so none of the keywords below match and the word is resolved
    // as an operand.
    const std::string& what = t.size() >= 2 && !t[1].quoted ? t[1].text : std::string();
    if (t.size() == 2 && (what == "scene" || what == "buildindex")) {
        Scene* s = world_.activeScene();
        // Without an active scene the name prints as null and the build index as -1.
        if (what == "scene")
            return printLine(what, s ? nlohmann::json(printable(s->name())) : nullptr);
        return printLine(what, s ? s->buildIndex() : -1);
    }
    if (t.size() == 2 && what == "timescale") return printLine(what, world_.timeScale());
    if (t.size() == 3 && what == "prefs") {
        if (!Store::validKey(t[2].text)) return error("not a store key: " + t[2].text);
        return printLine("prefs " + t[2].text, Prefs::GetInt(t[2].text));
    }
    if (t.size() == 3 && what == "count")
        return printLine("count " + t[2].text, world_.findAllWithTag(t[2].text).size());
    if (t.size() == 3 && (what == "active" || what == "activeself" || what == "enabled")) {
        Operand x;
        std::string err;
        if (!resolver_.resolve(t[2].text, x, err)) return error(err);
        const std::string key = what + " " + t[2].text;
        // enabled belongs to a component, so an operand naming an object is refused; active and
        // activeself also take a component and answer for its object.
        if (what == "enabled") {
            Component* c = x.component();
            if (!c) return error(t[2].text + " is not a component");
            return printLine(key, c->isEnabled());
        }
        SceneObject* o = x.object();
        if (!o) return error(t[2].text + " is not an object (it is " + x.value.toString() + ")");
        return printLine(key, what == "active" ? o->activeInTree() : o->activeSelf());
    }
    if (t.size() != 2)
        return error(
            "print takes one operand, or scene, buildindex, timescale, prefs KEY, "
            "count TAG, active X, activeself X or enabled X");
    Operand x;
    std::string err;
    if (!resolver_.resolve(t[1].text, x, err)) return error(err);
    return printLine(t[1].text, toJson(x.value));
}

ScriptRunner::Status ScriptRunner::cmdScreenshot(const Tokens& t) {
    if (t.size() != 2) return error("screenshot takes one file name");
    // The hook is unset in a run that renders nothing, so it is tested before it is called.
    if (!host_.screenshot)
        return error("screenshot needs a window or --offscreen; this run renders nothing");
    std::string err;
    if (!host_.screenshot(t[1].text, err)) return error("screenshot: " + err);
    return Status::Ok;
}

}  // namespace sb
