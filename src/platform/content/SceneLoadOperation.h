#pragma once

#include <string>

namespace sb {

// An asynchronous scene load as the code that asked for it sees it. The scene is built over
// the following frames; progress climbs to 0.9 and holds there while activation is not
// allowed. Once allowed, the switch happens at the end of a frame, after which isDone() is
// true and progress() is 1. A load that fails is done with failed() and error() set, and the
// scenes that were loaded stay as they were.
class SceneLoadOperation {
  public:
    static constexpr float kHeldProgress = 0.9f;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allow_; }
    void setAllowSceneActivation(bool allow) { allow_ = allow; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return name_; }

  private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool allow_ = true;
    std::string error_;
};

}  // namespace sb
