/*
 * Takes the player from the consent panel through the logo pictures to the next scene as a chain
 * of delayed calls. onCreate (consent already stored) or On_AgreeButton enters consentGiven, and
 * each step then schedules its successor until gameimagefadein requests the scene load. The static
 * firstcount outlives the scene, so a later visit in the same process skips the chain.
 */
#include "menus/StartImagecontroller.h"

#include "platform/anim/Animator.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/packages/browser/Browser.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(StartImagecontroller, sb::Behaviour) {
    r.field("startimage", &StartImagecontroller::startimage)
        .describe("The logo picture that fades out and in");
    r.field("AddLoder", &StartImagecontroller::AddLoder)
        .describe("The loading indicator shown with the logo sequence");
    r.field("PrivacyObj", &StartImagecontroller::PrivacyObj)
        .describe("The consent panel of a first launch");
    r.field("NativeBan", &StartImagecontroller::NativeBan)
        .describe("The native ad banner that On_NativeBanRun shows");
    r.field("GameImg", &StartImagecontroller::GameImg)
        .describe("The game's title picture shown after the studio logo");
    r.field("privacyPolicyUrl", &StartImagecontroller::privacyPolicyUrl)
        .describe("Address of the privacy-policy page (only http or https is opened)");
    r.staticField("firstcount", &StartImagecontroller::firstcount)
        .describe("The logo sequence has run in this process (1); coming back goes straight on");
    r.op("On_AgreeButton", &StartImagecontroller::On_AgreeButton)
        .describe("Keeps the consent and starts the logo sequence");
    r.op("On_PrivacyButton", &StartImagecontroller::On_PrivacyButton)
        .describe("Opens the privacy-policy page");
    r.op("On_NativeBanRun", &StartImagecontroller::On_NativeBanRun)
        .describe("Shows the native ad banner");
    r.op("companyimagefadein", &StartImagecontroller::companyimagefadein)
        .describe("Logo step: the studio picture fades in");
    r.op("load_gameimage", &StartImagecontroller::load_gameimage)
        .describe("Logo step: the title picture replaces the studio's and fades out");
    r.op("gameimagefadein", &StartImagecontroller::gameimagefadein)
        .describe("Logo step: the title picture fades in, then the main menu");
}

// The header spells the key out as its own literal; the build stops here if it ever differs from
// the one used for reading and writing.
static_assert(PrefsKeys::GDPRConsentAd == StartImagecontroller::kConsentKey);

namespace {
// An empty reference is skipped, so a scene may leave any of these objects unassigned.
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
}  // namespace

void StartImagecontroller::onCreate() {
    if (firstcount != 0) {
        loadNextScene();
        return;
    }
    // Marks the first visit, not the end of the sequence.
    firstcount = 1;
    // 0: the consent panel waits for the player. Any value but 0 and 1 is nobody's answer,
    // so the screen stays on its first picture.
    if (Prefs::GetInt(PrefsKeys::GDPRConsentAd) == 1) consentGiven(kFirstDelayWithConsent);
}

void StartImagecontroller::On_AgreeButton() {
    // Stored as 1, the value onCreate tests for, so the next launch goes straight to the logo
    // sequence.
    Prefs::SetInt(PrefsKeys::GDPRConsentAd, 1);
    consentGiven(kFirstDelayAfterAgree);
}

void StartImagecontroller::On_PrivacyButton() {
    if (!Browser::open(privacyPolicyUrl)) log("privacy page not opened");
}

void StartImagecontroller::On_NativeBanRun() {
    setActive(NativeBan, true);
}

// Both ways into the sequence meet here and differ in the first delay alone. With stored consent
// the later steps come at 5, 9 and 13 s; after the agree button at 2, 6 and 10 s.
void StartImagecontroller::consentGiven(float firstDelay) {
    setActive(PrivacyObj, false);
    setActive(startimage, true);
    setActive(AddLoder, true);
    fire("fadeout");
    delayCall(&StartImagecontroller::companyimagefadein, firstDelay);
}

void StartImagecontroller::companyimagefadein() {
    fire("fadein");
    delayCall(&StartImagecontroller::load_gameimage, kPictureSeconds);
}

void StartImagecontroller::load_gameimage() {
    // The sprite is swapped before the trigger below, so the fade-out already plays on the title
    // picture.
    if (SceneObject* picture = startimage.get()) {
        if (Image* image = picture->component<Image>()) image->sprite = GameImg;
    }
    fire("fadeout");
    delayCall(&StartImagecontroller::gameimagefadein, kPictureSeconds);
}

void StartImagecontroller::gameimagefadein() {
    fire("fadein");
    loadNextScene();
}

// A missing picture or Animator just drops the fade. The steps are timed by delayCall and not by
// the animation, so the sequence still reaches the next scene.
void StartImagecontroller::fire(const char* trigger) {
    if (SceneObject* picture = startimage.get()) {
        if (Animator* animator = picture->component<Animator>()) animator->setTrigger(trigger);
    }
}

void StartImagecontroller::loadNextScene() {
    SceneManager::of(world()).loadScene(kNextScene);
}
