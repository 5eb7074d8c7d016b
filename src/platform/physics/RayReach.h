#pragma once

#include <LinearMath/btTransform.h>

class btCollisionShape;

namespace sb {

// Whether the segment from `from` to `to` passes close enough to `shape` at `pose` to hit it:
// within the ray test's tolerance (about a millimetre) and any rounding of it. A ray's query asks
// Bullet's exact test only about such shapes. That saves the exact test, most of a ray's cost,
// on what the ray's bounding-box look lets through but misses (a turned car's box is much larger
// than the car), and it keeps that test from reporting one of its wrong hits: on a box it takes
// some rays that run past an end, along a side, for a hit on the side's plane beyond the box.
// The shapes the physics builds (boxes, spheres, capsules, and compounds of them) are tested;
// any other shape may be hit.
bool segmentMayHit(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                   const btVector3& to);

// Where the segment from `from` to `to` enters the box of half extents `half` (its full size,
// margin included) at `pose`: the fraction of the way along the segment, and the outward normal
// of the face it enters by, in world space. False when it misses the box, ends before it, or
// starts inside it or on its surface (a ray that starts inside a collider does not hit it).
bool segmentEntersBox(const btVector3& half, const btTransform& pose, const btVector3& from,
                      const btVector3& to, float& fraction, btVector3& normal);

}  // namespace sb
