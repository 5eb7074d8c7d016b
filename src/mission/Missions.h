#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

namespace sb {
class AudioClip;
class AudioSource;
class Text;
}  // namespace sb

// A banner that types a message one character at a time with a click per step. The message
// depends on the scene it sits in; nothing else starts, stops or reads it. Typing appends to
// what the label shows, and the character index carries over from one message to the next.
class Missions : public sb::Behaviour {
  public:
    static constexpr float kStepSeconds = 0.1f;
    static constexpr float kFirstMessageLinger = 2.0f;
    static constexpr float kSecondMessageLinger = 5.0f;

    sb::Asset<sb::AudioClip> clip;
    std::string mission1;
    std::string mission2 = "Criminal is Breaking Out his Gang Members";
    int l = 0;  // index of the next character to type; never reset
    sb::Ref<sb::Text> missionTextMesh;
    sb::Ref<sb::AudioSource> audioSource;
    bool isMissionTyping = false;  // true once a message has been typed to its end

    // The message of a scene's build index; empty for a scene without one.
    static std::string messageFor(int buildIndex);

    // Types `str` (the first message) at `showtime` seconds per step, after stopping any
    // typing under way.
    void StartMissionMessage(float showtime, const std::string& str);
    // Types the second message at the fixed step, alongside whatever already runs.
    void StartMissionMessage();
    // The first message at the fixed step: StartMissionMessage(0.1, str), for content and
    // automation.
    void StartMissionMessageText(const std::string& str);
    // Starts the second typing sequence on `str` (the second message); for content and
    // automation.
    void startMissionCorutine2(const std::string& str);
    // One step of each typing: the next character, or the end of the message.
    void missionOne(const std::string& st);
    void missionTwo(const std::string& st);
    // Target of the delayed call after a message; it does nothing.
    void DeActiveUIlable();

    void onStart() override;

  private:
    sb::Sequence MissionCorutine(float t, std::string str);
    sb::Sequence MissionCorutine2(std::string str);
    void typeStep(const std::string& st, const std::string& source, float linger);
    void click();
    void showLabel();
};
