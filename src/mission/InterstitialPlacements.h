#pragma once

// The ad layer as the dialog panels see it: the switches of the two full-screen placements,
// the pause placement's rotating counter, and the request itself. The ad layer installs its
// implementation once per run (its objects outlive scene loads) and removes it when it goes;
// while none is installed a panel requests nothing.
class InterstitialPlacements {
  public:
    virtual ~InterstitialPlacements() = default;

    // True switches the placement off (the remote configuration's switches).
    virtual bool checkFull_Pause() const = 0;
    virtual bool checkFull_SuccessFail() const = 0;
    // The ad caller's counter that rotates the pause placement through kinds 0, 1, 2.
    virtual int pausecount() const = 0;
    virtual void setPausecount(int count) = 0;
    // Asks for a full-screen ad of that kind now; the panel does not wait for it.
    virtual void show_AD_Inster_NOW(int kind) = 0;

    static void install(InterstitialPlacements* layer) { installed_ = layer; }
    // Removes `layer` if it is the one installed (a layer going away after another came).
    static void uninstall(InterstitialPlacements* layer) {
        if (installed_ == layer) installed_ = nullptr;
    }
    static InterstitialPlacements* installed() { return installed_; }

    // Read and written through the operations above; public for the type registry only.
    static inline InterstitialPlacements* installed_ = nullptr;
};
