#pragma once
// The game's physics layers. Their names and the collision matrix are content: the data asset
// data/physicsLayers (assets/README.md lists the layers and what meets what). The numbers
// below are the ones code and templates use; a test checks that the asset names them so.
//
//   GameLayers::Load(world);  // once per World, before its first scene (app, test fixtures)
#include "engine/core/world.h"

namespace GameLayers {

/// Content path of the layer asset.
inline constexpr const char* kAssetPath = "data/physicsLayers";

inline constexpr int kGround = 0;       // "ground": level geometry the vehicle drives on
inline constexpr int kVehicle = 8;      // "vehicle": the vehicle's pile collider
inline constexpr int kItems = 9;        // "items": resource items' solid bodies
inline constexpr int kPickup = 10;      // "pickup": items' pickup triggers
inline constexpr int kToolReach = 11;   // "toolReach": a tool's reach volume on the vehicle
inline constexpr int kDetector = 12;    // "detector": the vehicle's detector volume
inline constexpr int kDamageable = 13;  // "damageable": hit volumes of trees and rocks
inline constexpr int kStation = 14;     // "station": factory, market and cash trigger areas
inline constexpr int kOrderPlace = 15;  // "orderPlace": building sites' delivery areas

/// Loads the layer asset from the World's asset store into its physics. False, after one
/// error line naming the file and field, when the asset is missing or wrong.
bool Load(engine::World& world);

}  // namespace GameLayers
