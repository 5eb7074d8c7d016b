#include "cameras/SmoothFollow_QVD1.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

using namespace sb;

SB_REFLECT(SmoothFollow_QVD1, sb::Behaviour) {
    r.field("target", &SmoothFollow_QVD1::target);
    r.field("distance", &SmoothFollow_QVD1::distance);
    r.field("height", &SmoothFollow_QVD1::height);
    r.field("heightDamping", &SmoothFollow_QVD1::heightDamping);
    r.field("rotationDamping", &SmoothFollow_QVD1::rotationDamping);
    r.field("X", &SmoothFollow_QVD1::X);
    r.field("playercam", &SmoothFollow_QVD1::playercam);
    r.field("playercam1", &SmoothFollow_QVD1::playercam1);
    r.field("truck_camrotation", &SmoothFollow_QVD1::truck_camrotation);
    r.op("player_cams", &SmoothFollow_QVD1::player_cams);
    r.op("player_cams1", &SmoothFollow_QVD1::player_cams1);
    r.op("Truck_Cam_rotation", &SmoothFollow_QVD1::Truck_Cam_rotation);
}

void SmoothFollow_QVD1::CameraSwitch(SceneObject* setcam, float setdistance, float setheight) {
    target.reset(setcam);
    distance = setdistance;
    height = setheight;
}

void SmoothFollow_QVD1::player_cams() {
    CameraSwitch(playercam.get(), 0, 0);
}

void SmoothFollow_QVD1::player_cams1() {
    CameraSwitch(playercam1.get(), 9, 3);
}

void SmoothFollow_QVD1::Truck_Cam_rotation() {
    CameraSwitch(truck_camrotation.get(), 4.52f, 1.79f);
}

void SmoothFollow_QVD1::onAfterFrame() {
    SceneObject* followed = target.get();
    if (!followed) return;  // nothing to follow (never set, or destroyed): stay put
    const Transform& t = followed->transform();
    Transform& cam = transform();
    const float dt = world().time().deltaTime;

    const Vec3 targetPos = t.position();
    const float wantedYaw = t.eulerAngles().y + X;
    const float wantedHeight = targetPos.y + height;

    const float yaw =
        math::lerpAngle(cam.eulerAngles().y, wantedYaw, math::clamp01(rotationDamping * dt));
    const float camHeight =
        math::lerp(cam.position().y, wantedHeight, math::clamp01(heightDamping * dt));

    Vec3 pos = targetPos - math::euler(0, yaw, 0) * math::kForward * distance;
    pos.y = camHeight;
    cam.setPosition(pos);
    cam.lookAt(targetPos);
}
