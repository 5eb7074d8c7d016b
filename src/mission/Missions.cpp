/*
 * Picks a message by the scene's build index and types it into a label through a chain of short
 * sequences. A pass waits, clicks, takes one step through typeStep and starts the next pass as a
 * new sequence, until isMissionTyping is set. Both typing chains share that flag, the index l and
 * the label. A start therefore has to clear the flag first, and the field that typeStep reads has
 * to hold the text by then.
 */
#include "mission/Missions.h"

#include <array>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

using namespace sb;

SB_REFLECT(Missions, sb::Behaviour) {
    r.field("clip", &Missions::clip).describe("Click played per typed character");
    r.field("mission1", &Missions::mission1)
        .describe("The first message (typed by StartMissionMessage)");
    r.field("mission2", &Missions::mission2)
        .describe("The second message (typed by MissionCorutine2)");
    r.field("l", &Missions::l).describe("Index of the next character to type; never reset");
    r.field("missionTextMesh", &Missions::missionTextMesh)
        .describe("The label the message is typed into");
    r.field("audioSource", &Missions::audioSource).describe("Audio source of the typing click");
    r.field("isMissionTyping", &Missions::isMissionTyping)
        .describe("True once a message has been typed to its end");
    // StartMissionMessage has two overloads, so the cast is needed to pick the one without
    // arguments.
    r.op("StartMissionMessage", static_cast<void (Missions::*)()>(&Missions::StartMissionMessage))
        .describe(
            "Types the first message at the given seconds per character, after stopping any typing "
            "under way");
    r.op("StartMissionMessageText", &Missions::StartMissionMessageText)
        .describe("Types the given text as the first message at 0.1 s per character");
    r.op("MissionCorutine2", &Missions::startMissionCorutine2)
        .describe("Types the given text as the second message");
    r.op("missionOne", &Missions::missionOne)
        .describe("One step of the first message: the next character, or its end");
    r.op("missionTwo", &Missions::missionTwo)
        .describe("One step of the second message: the next character, or its end");
    r.op("DeActiveUIlable", &Missions::DeActiveUIlable)
        .describe("Called after a message has been typed; does nothing");
}

namespace {
constexpr int kFirstMessageScene = 3;
constexpr std::array<std::string_view, 10> kMessages = {
    "Destroy and eliminate 2 enemy tanks and 2 enemy helicopters.",
    "Destroy and eliminate 2 enemy towers and 3 enemy tanks.",
    "Destroy and eliminate 3 enemy towers and 2 enemy trucks parked in the enemy base.",
    "Destroy and eliminate 4 warships in the sea.",
    "Destroy and eliminate 3 enemy towers, 2 enemy trucks, 2 enemy tanks in the enemy base.",
    "Destroy and eliminate 3 enemy towers, 3 enemy tanks and 3 riflemen.",
    "Destroy and eliminate 3 enemy towers and 4 enemy jets.",
    "Destroy and eliminate 6 warships and 5 riflemen.",
    "Destroy and eliminate 3 warships, 3 helicopters, 4 tanks and 5 riflemen.",
    "Destroy and eliminate 2 warships, 3 helicopters, 2 jets, 5 tanks, 3 trucks and 6 riflemen.",
};
}  // namespace

std::string Missions::messageFor(int buildIndex) {
    // Build indices 3 to 12 map to entries 0 to 9. Index 2 gives -1 and index 13 gives 10, and
    // both return an empty string, which onStart takes as no message.
    const int i = buildIndex - kFirstMessageScene;
    if (i < 0 || i >= static_cast<int>(kMessages.size())) return {};
    return std::string(kMessages[static_cast<size_t>(i)]);
}

void Missions::onStart() {
    const std::string message = messageFor(SceneManager::of(world()).activeBuildIndex());
    if (message.empty()) return;
    // Stored before typing starts, because missionOne takes its characters from mission1 and uses
    // the text passed along only for its length.
    mission1 = message;
    StartMissionMessage(kStepSeconds, mission1);
}

void Missions::StartMissionMessage(float showtime, const std::string& str) {
    // A chain still running would advance the same index and append to the same label, so it is
    // stopped before the new one starts.
    stopAllSequences();
    showLabel();
    // Cleared before the sequence starts: a pass that finds the flag set returns without typing.
    isMissionTyping = false;
    startSequence(MissionCorutine(showtime, str));
}

void Missions::StartMissionMessage() {
    showLabel();
    isMissionTyping = false;
    startSequence(MissionCorutine2(mission2));
}

void Missions::startMissionCorutine2(const std::string& str) {
    // Leaves the flag and the label's visibility alone, so it types only while isMissionTyping is
    // false.
    startSequence(MissionCorutine2(str));
}

void Missions::StartMissionMessageText(const std::string& str) {
    StartMissionMessage(kStepSeconds, str);
}

// Each step waits and clicks, the last one too: n characters take n + 1 steps, and the last
// only marks the message finished.
Sequence Missions::MissionCorutine(float t, std::string str) {
    // This ends the chain: the pass started after the final step finds the flag set by typeStep
    // and starts no other.
    if (isMissionTyping) co_return;
    // The text is a by-value parameter, so it stays valid across this wait even when the caller's
    // string is gone.
    co_await seconds(t);
    click();
    missionOne(str);
    // One new sequence per step. A message of 44 characters typed from index 0 at 0.1 s takes 45
    // steps, about 4.5 seconds.
    startSequence(MissionCorutine(t, str));
}

Sequence Missions::MissionCorutine2(std::string str) {
    if (isMissionTyping) co_return;
    co_await seconds(kStepSeconds);
    click();
    missionTwo(str);
    startSequence(MissionCorutine2(str));
}

void Missions::missionOne(const std::string& st) {
    typeStep(st, mission1, kFirstMessageLinger);
}

void Missions::missionTwo(const std::string& st) {
    typeStep(st, mission2, kSecondMessageLinger);
}

void Missions::typeStep(const std::string& st, const std::string& source, float linger) {
    // The length comes from the message handed in and the characters from the field; where
    // the two differ, typing ends at the first index the field does not have.
    const bool more =
        l >= 0 && static_cast<size_t>(l) < st.size() && static_cast<size_t>(l) < source.size();
    // With l at 43 and both texts 44 long, the last character is appended and l becomes 44; the
    // next step fails the test and finishes the message.
    if (more) {
        // Without a label the character is dropped, but l still advances, so typing reaches its
        // end all the same.
        if (Text* label = missionTextMesh.get()) label->text += source[static_cast<size_t>(l)];
        ++l;
        return;
    }
    // Stops both chains, since each tests this flag at the start of a pass.
    isMissionTyping = true;
    delayCall(&Missions::DeActiveUIlable, linger);
}

void Missions::DeActiveUIlable() {}

void Missions::click() {
    // A missing source or clip only makes the step silent; typing goes on.
    if (AudioSource* source = audioSource.get(); source && clip) source->playOneShot(clip);
}

void Missions::showLabel() {
    if (Text* label = missionTextMesh.get()) label->object().setActive(true);
}
