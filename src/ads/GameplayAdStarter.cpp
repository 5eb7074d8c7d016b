/*
 * Releases unused assets before requesting the banner, which is skipped when no Adscaller exists.
 */
#include "ads/GameplayAdStarter.h"

#include "ads/Adscaller.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"

SB_REFLECT(GameplayAdStarter, sb::Behaviour) {}

void GameplayAdStarter::onCreate() {
    sb::Assets::releaseUnused();
    if (Adscaller* a = Adscaller::instance.get()) a->show_smartbanner();
}
