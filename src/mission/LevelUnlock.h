#pragma once

class LevelTable;

// Opens what a won level opens in the saved progress: the next level of its world, and after
// a world's last level the next world. Writes only the won level's world key and
// "LevelOpen"; an index that is no level of `levels` writes nothing.
void unlockWonLevel(const LevelTable& levels, int levelIndex);
