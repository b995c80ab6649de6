#pragma once

// Makes the script runtime's sprite calls reach the sprites (installed once at start-up).
void InstallSpriteScriptServices();
