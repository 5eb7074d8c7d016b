#include "cameras/BikeCamera_QVD1.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(BikeCamera_QVD1, sb::Behaviour) {
    r.field("target", &BikeCamera_QVD1::target);
    r.field("BikerMan", &BikeCamera_QVD1::BikerMan);
    r.field("smooth", &BikeCamera_QVD1::smooth);
    r.field("distance", &BikeCamera_QVD1::distance);
    r.field("height", &BikeCamera_QVD1::height);
    r.field("Angle", &BikeCamera_QVD1::Angle);
    r.field("cameraSwitchView", &BikeCamera_QVD1::cameraSwitchView);
    r.field("lineOfSightMask", &BikeCamera_QVD1::lineOfSightMask);
    r.field("yVelocity", &BikeCamera_QVD1::yVelocity);
    r.field("xVelocity", &BikeCamera_QVD1::xVelocity);
    r.field("Switch", &BikeCamera_QVD1::Switch);
    r.field("gearst", &BikeCamera_QVD1::gearst);
    r.field("thisAngle", &BikeCamera_QVD1::thisAngle);
    r.field("restTime", &BikeCamera_QVD1::restTime);
    r.field("PLValue", &BikeCamera_QVD1::PLValue);
    r.op("BikeAccelForward", &BikeCamera_QVD1::BikeAccelForward);
    r.op("BikeAccelBack", &BikeCamera_QVD1::BikeAccelBack);
    r.op("BikeSteer", &BikeCamera_QVD1::BikeSteer);
    r.op("BikeHandBrake", &BikeCamera_QVD1::BikeHandBrake);
    r.op("BikeShift", &BikeCamera_QVD1::BikeShift);
    r.op("CameraSwitch", &BikeCamera_QVD1::CameraSwitch);
    r.op("RestBike", &BikeCamera_QVD1::RestBike);
    r.op("PoliceLightSwitch", &BikeCamera_QVD1::PoliceLightSwitch);
    r.op("ShowBikeUI", &BikeCamera_QVD1::ShowBikeUI);
}

void BikeCamera_QVD1::BikeAccelForward(float) {}
void BikeCamera_QVD1::BikeAccelBack(float) {}
void BikeCamera_QVD1::BikeSteer(float) {}
void BikeCamera_QVD1::BikeHandBrake(bool) {}
void BikeCamera_QVD1::BikeShift(bool) {}

void BikeCamera_QVD1::CameraSwitch() {
    Switch += 1;
    if (Switch > static_cast<int32_t>(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera_QVD1::RestBike() {}
void BikeCamera_QVD1::PoliceLightSwitch() {}
void BikeCamera_QVD1::ShowBikeUI() {}

float BikeCamera_QVD1::AdjustLineOfSight(const Vec3&, const Vec3&) {
    return distance;
}

void BikeCamera_QVD1::onStart() {}
void BikeCamera_QVD1::onFrame() {}
