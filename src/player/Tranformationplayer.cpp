#include "player/Tranformationplayer.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Tranformationplayer, sb::Behaviour) {
    r.op("play_transformation", &Tranformationplayer::play_transformation);
    r.op("off_transformation", &Tranformationplayer::off_transformation);
}

void Tranformationplayer::onStart() {}
void Tranformationplayer::play_transformation() {}
void Tranformationplayer::off_transformation() {}
