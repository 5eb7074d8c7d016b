#pragma once

// Opens what a won level opens in the saved progress: the next level of its world, and after
// a world's last level the next world. Writes only the won level's world key and
// "LevelOpen"; an index outside 0..19 writes nothing.
void unlockWonLevel(int levelIndex);
