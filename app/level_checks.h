#pragma once
// The game's own checks of its levels, after the content files passed the engine's validation
// (`brickhaul validate`). Every level scene that the start-up scene's LevelManager lists is
// loaded headless and checked:
//
//   - every order of every site asks only for kinds the level can make: harvested from its
//     trees, rocks, walls and woodpiles, turned by a factory from a kind it can make, and cash
//     when it has a market (selling any kind) or a cash building;
//   - every site is reached along the unlock chain: shown from the start (no site unlocks it
//     and the scene does not hide it) or in the nextBuildings of a site that is reached, so a
//     hidden site nobody lists, or a loop of sites that only unlock each other, is a fault;
//   - every station intake (factory intakes, the market's counter, cash pickups, order places)
//     can be driven to: a flood over a 1 m grid from the vehicle's start, past every obstacle
//     (layer 16: footprints, the fence, trunks, rocks) widened by the vehicle's half width.
//
// Each fault is one error line naming the level, the object and what is wrong; the result is
// the number of faults (0: every level is sound).
#include <filesystem>

int CheckLevels(const std::filesystem::path& assetRoot);
